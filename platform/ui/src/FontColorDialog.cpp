/*
 * Builds a form for editing a font's face, size, bold, italic, underline and colour, with a live
 * sample below it. The constructor keeps the starting font and fills the widgets from it, and
 * their change signals all lead to updateSample(). That method redraws the sample from choice(),
 * which starts from the initial font and overwrites only what the widgets control, so the other
 * font fields pass through unchanged.
 */
#include "platform/ui/FontColorDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "QtText.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/FaceSubstitution.h"
#include "platform/ui/FontCache.h"

namespace platform::ui {

namespace {

// Points of a logical height at 96 dpi (a cell height is taken as the em height).
int32_t PointsOfHeight(int32_t height) {
    // The sign is dropped and the division rounds to the nearest point: at 96 dpi, -13 gives (936
    // + 48) / 96 = 10. A height of 0 gives 9.
    const int32_t pixels = height < 0 ? -height : height;
    return pixels == 0 ? 9 : (pixels * 72 + kScreenDpi / 2) / kScreenDpi;
}

}  // namespace

FontColorDialog::FontColorDialog(const FontRequest& request, QWidget* parent)
    : QDialog(parent), initial_(request.initial) {
    setWindowTitle(request.title.empty() ? QStringLiteral("フォント") : Q(request.title));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    face_ = new QComboBox(this);
    face_->setEditable(true);
    QStringList faces;
    // Substitutes may share a face name, so each name is listed once.
    for (const FaceSubstitute& substitute : FaceSubstitutionTable()) {
        const QString face = Q(substitute.face);
        if (!faces.contains(face))
            faces << face;
    }
    // A starting face that the table lacks goes first, so it can still be picked again after
    // trying another.
    if (!faces.contains(Q(initial_.face)))
        faces.prepend(Q(initial_.face));
    face_->addItems(faces);
    face_->setCurrentText(Q(initial_.face));
    size_ = new QSpinBox(this);
    size_->setRange(1, 72);
    // choice() compares the box with this value. Points are rounded, so converting back could
    // alter a height: 13 pixels show as 10 points, which is about 13.3 pixels.
    initialPoints_ = PointsOfHeight(initial_.height);
    size_->setValue(initialPoints_);
    bold_ = new QCheckBox(QStringLiteral("太字"), this);
    bold_->setChecked(initial_.weight >= kWeightBold);
    italic_ = new QCheckBox(QStringLiteral("斜体"), this);
    italic_->setChecked(initial_.italic);
    underline_ = new QCheckBox(QStringLiteral("下線"), this);
    underline_->setChecked(initial_.underline);
    color_ = new ColorButton(this);
    color_->setColor(request.initialColor);
    sample_ = new QLabel(QStringLiteral("AaBbあア亜 123"), this);
    sample_->setMinimumHeight(48);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setFrameStyle(QFrame::Box | QFrame::Plain);
    form->addRow(QStringLiteral("フォント名"), face_);
    form->addRow(QStringLiteral("サイズ"), size_);
    form->addRow(QString(), bold_);
    form->addRow(QString(), italic_);
    form->addRow(QString(), underline_);
    form->addRow(QStringLiteral("色"), color_);
    layout->addLayout(form);
    layout->addWidget(sample_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only after the widgets hold their starting values, so filling them causes no
    // updates; the call at the end draws the first sample.
    connect(face_, &QComboBox::currentTextChanged, this, [this] { updateSample(); });
    connect(size_, &QSpinBox::valueChanged, this, [this] { updateSample(); });
    for (QCheckBox* box : {bold_, italic_, underline_})
        connect(box, &QCheckBox::toggled, this, [this] { updateSample(); });
    color_->setOnChanged([this](ColorRef) { updateSample(); });
    updateSample();
}

FontChoice FontColorDialog::choice() const {
    FontChoice chosen{initial_, color_->color()};
    LogicalFont& font = chosen.font;
    font.face = face_->currentText().toStdString();
    // The height changes only with the size; the weight only when bold was switched.
    if (size_->value() != initialPoints_)
        font.height = FontHeightFromPoints(size_->value());
    // A weight above kWeightBold also counts as bold and is kept exactly as long as the box keeps
    // its state.
    const bool wasBold = initial_.weight >= kWeightBold;
    if (bold_->isChecked() != wasBold)
        font.weight = bold_->isChecked() ? kWeightBold : kWeightNormal;
    font.italic = italic_->isChecked();
    font.underline = underline_->isChecked();
    return chosen;
}

// Going through choice() makes the sample show the same font and colour that the caller would get.
void FontColorDialog::updateSample() {
    const FontChoice chosen = choice();
    sample_->setFont(ResolveFont(chosen.font).font);
    QPalette palette = sample_->palette();
    palette.setColor(QPalette::WindowText, QColorOf(chosen.color));
    sample_->setPalette(palette);
}

}  // namespace platform::ui
