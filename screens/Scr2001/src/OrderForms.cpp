/*
 * Turns a tab index into the order form that serves it, with its window already made. The five
 * real tabs go through one template; an index outside them gets a page without controls, on which
 * a confirm click does nothing. The caller receives either a form with a window or null, so it has
 * no half-made form to handle.
 */
#include "OrderForms.h"

#include "CIFDOCOOrderDlg.h"
#include "CIFDoneOrderDlg.h"
#include "COCOOrderDlg.h"
#include "COneOrderDlg.h"
#include "COrderFormBase.h"
#include "CStreamingOrderDlg.h"
#include "Scr2001Form.h"

namespace {

// A tab whose form is not built yet: an empty page.
class CEmptyOrderDlg final : public COrderFormBase {
public:
    CEmptyOrderDlg(Scr2001Form* host, int32_t tab) : COrderFormBase(host, tab, {434, 240}) {}
    void OnConfirmClicked() override {}

protected:
    void BuildControls() override {}
    bool IsConfirmScreen(const std::string&) const override { return false; }
};

template <class Form>
COrderFormBase* Make2001(Scr2001Form* host) {
    auto* form = new Form(host);
    // A form whose window fails is deleted at once, so null is the one sign of failure and nothing
    // is left to the caller.
    if (!form->CreateForm(host)) {
        delete form;
        return nullptr;
    }
    return form;
}

}  // namespace

COrderFormBase* CreateOrderForm(Scr2001Form* host, int32_t tab) {
    switch (tab) {
        case Scr2001Form::kTabSingle:
            return Make2001<COneOrderDlg>(host);
        case Scr2001Form::kTabIfDone:
            return Make2001<CIFDoneOrderDlg>(host);
        case Scr2001Form::kTabOco:
            return Make2001<COCOOrderDlg>(host);
        case Scr2001Form::kTabIfDoneOco:
            return Make2001<CIFDOCOOrderDlg>(host);
        case Scr2001Form::kTabStreaming:
            return Make2001<CStreamingOrderDlg>(host);
        default: {
            auto* form = new CEmptyOrderDlg(host, tab);
            if (!form->CreateForm(host)) {
                delete form;
                return nullptr;
            }
            return form;
        }
    }
}
