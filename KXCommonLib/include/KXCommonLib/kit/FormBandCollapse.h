#pragma once
// A confirmation that hides rows or sections takes their band out of the form (FormBandCut.h):
// the controls below move up, a control reaching into the band shrinks, one inside it is
// hidden, and the form's design height loses the band, so the dialog frame, which sizes itself
// to the form after OnInitialUpdate, is that much shorter too.
//
// Call it from OnInitialUpdate after the base and before SetControlInfo, giving it the colour
// entries that SetControlInfo will get: their positions follow the controls, and the control
// manager then records the places after the cut. Bands are taken out bottom first, so each
// band's top is a place in the form as designed. UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <vector>

#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/kit/FormBandCut.h"

#pragma GCC visibility push(default)

// Takes the bands out of the form's direct child controls, the entries' positions (when given)
// and the form's design height.
void CollapseFormBands(CKXFormView& form, std::vector<FormBand> bands,
                       std::vector<CColorInfo>* entries = nullptr);

#pragma GCC visibility pop
