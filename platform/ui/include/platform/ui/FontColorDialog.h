#pragma once
// Our font dialog with a colour (Qt's font dialog has none): a face list, the size in points,
// bold, italic and underline check boxes, a colour button and a sample. It edits a LogicalFont
// record: a field the person does not change comes back exactly as it was given (the height
// keeps its sign and pixels unless the size is changed, the character set and pitch-and-family
// always), so a font read from a settings file and confirmed unchanged writes back the same keys.
// UI thread only.

#include <QDialog>

#include "platform/ui/CommonDialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace platform::ui {

class ColorButton;

class FontColorDialog : public QDialog {
public:
    FontColorDialog(const FontRequest& request, QWidget* parent);

    // The font and colour as the controls now say.
    FontChoice choice() const;

    QComboBox* faceBox() const { return face_; }
    QSpinBox* sizeBox() const { return size_; }
    QCheckBox* boldBox() const { return bold_; }
    QCheckBox* italicBox() const { return italic_; }
    QCheckBox* underlineBox() const { return underline_; }
    ColorButton* colorButton() const { return color_; }

private:
    void updateSample();

    LogicalFont initial_;
    int32_t initialPoints_ = 0;
    QComboBox* face_ = nullptr;
    QSpinBox* size_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    ColorButton* color_ = nullptr;
    QLabel* sample_ = nullptr;
};

}  // namespace platform::ui
