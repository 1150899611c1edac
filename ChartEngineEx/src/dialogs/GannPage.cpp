/*
 * Edits a Gann line's settings on a property page: nine angle boxes, an information box and a
 * price per time unit. DGannProp unpacks m_nAngleMask and m_nPriceUnit in onInitPage, keeps the
 * price as text while the user types or spins, and packs both again in onApply. A typed or spun
 * price is checked at once against m_fMinStep and gi::kMaxPrice, and changing_ blocks the
 * notification caused by the page's own exchange. DSheetDlg is a sheet with OK and Cancel whose
 * FitWindow adjusts the placement once it is visible.
 */
#include "ChartEngineEx/dialogs/GannPage.h"

#include <QLayout>
#include <QPushButton>
#include <QTabWidget>

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <cmath>
#include <cstdio>

#include "ChartEngineEx/dialogs/ChartPageControls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/SpinButton.h"
#include "platform/ui/TemplateDialog.h"

using namespace platform::ui;

namespace chartpages {

namespace gi = gann_ids;

namespace gann_detail {

DialogTemplate MakeTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = gi::kTemplateId;
    t.caption = "ギャン特性";
    t.cx = 200;
    t.cy = 120;
    // The index ties the parts together: caption i belongs to gi::kAngleBoxes[i], m_nAngle[i] and
    // bit i of m_nAngleMask. Five boxes fit in a row, so box 7, "4/1", lands at x 82, y 26.
    const char* captions[] = {"1/8", "1/4", "1/3", "1/2", "1/1", "2/1", "3/1", "4/1", "8/1"};
    for (int32_t i = 0; i < 9; ++i)
        t.items.push_back({gi::kAngleBoxes[i], ControlKind::CheckBox, 10 + (i % 5) * 36,
                           10 + (i / 5) * 16, 34, 10, kStyleTabStop, captions[i], ""});
    t.items.push_back({gi::kShowInfo, ControlKind::CheckBox, 10, 48, 150, 10, kStyleTabStop,
                       "ギャンライン情報表示", ""});
    t.items.push_back(
        {-1, ControlKind::Static, 10, 70, 100, 10, kStyleNone, "単位時間毎の価格(Y/X)", ""});
    t.items.push_back({gi::kPrice, ControlKind::Edit, 112, 68, 60, 13,
                       kStyleTabStop | kStyleBorder | kStyleRight, "", ""});
    t.items.push_back(
        {gi::kSpin, ControlKind::Custom, 172, 68, 10, 13, kStyleNone, "", "SpinButton"});
    return t;
}

// The field's value; 0 for text that is no number.
double PriceOf(const std::string& text) {
    bool ok = false;
    const double value = QString::fromStdString(text).toDouble(&ok);
    return ok ? value : 0.0;
}

}  // namespace gann_detail

DSheetDlg::DSheetDlg(std::string caption, QWidget* parent)
    : PropertySheet(std::move(caption), parent, SheetButtons::OkCancel) {}

// Does nothing until the sheet is visible. The changes are relative to the current geometry, so
// each call on a visible sheet takes another 100 pixels of width and adds 10 of height.
void DSheetDlg::FitWindow() {
    if (!isVisible()) {
        return;
    }
    PropertyPage* page = activePage();
    QWidget* window = page != nullptr ? page->window() : nullptr;
    // The placement below is the sheet's own from now on: its layouts and the pages' minimum
    // sizes would undo it.
    for (QWidget* w :
         {static_cast<QWidget*>(this), window != nullptr ? window->parentWidget() : nullptr}) {
        if (w != nullptr && w->layout() != nullptr) {
            w->layout()->setEnabled(false);
        }
    }
    const auto shift = [](QWidget* w, int dx, int dy, int dw, int dh) {
        if (w != nullptr) {
            const QRect g = w->geometry();
            // The minimum is dropped first, or Qt would hold the new geometry to the size set in
            // createWindow.
            w->setMinimumSize(0, 0);
            w->setGeometry(g.x() + dx, g.y() + dy, g.width() + dw, g.height() + dh);
        }
    };
    shift(tabs(), 0, 0, -100, 10);
    shift(window, 0, 10, -100, 0);
    shift(okButton(), -100, 10, 0, 0);
    shift(cancelButton(), -100, 10, 0, 0);
    setMinimumSize(0, 0);
    resize(width() - 100, height() + 10);
}

DGannProp::DGannProp(std::string title) : PropertyPage(std::move(title)) {}

const DialogTemplate& DGannProp::Template() {
    static const DialogTemplate t = gann_detail::MakeTemplate();
    return t;
}

// Prints two digits more than m_nDecimals: at 0, 2.5 becomes 2.50. A negative m_nDecimals gives
// the six digits of %f, 2.500000.
std::string DGannProp::FormatPrice(float price) const {
    char text[64];
    if (m_nDecimals < 0)
        std::snprintf(text, sizeof text, "%f", static_cast<double>(price));
    else
        std::snprintf(text, sizeof text, "%.*f", m_nDecimals + 2, static_cast<double>(price));
    return text;
}

QWidget* DGannProp::createWindow(QWidget* parent) {
    auto* dialog = new TemplateDialog(Template(), nullptr, ChartPageControls());
    dialog->makeChildPage(parent);
    const Size client = Template().clientSize();
    dialog->setMinimumSize(client.cx, client.cy);
    auto* edit = static_cast<QLineEdit*>(dialog->control(gi::kPrice));
    // Digits and the decimal point only.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), edit));
    // textChanged also fires when code sets the text, which is why exchange raises changing_. The
    // lambdas hold this, so the page must outlive its dialog.
    QObject::connect(edit, &QLineEdit::textChanged, dialog, [this] { OnPriceChanged(); });
    static_cast<SpinButton*>(dialog->control(gi::kSpin))
        ->setOnDelta([this](int32_t, int32_t delta) { return OnSpin(delta); });
    return dialog;
}

void DGannProp::onInitPage() {
    // Bit i switches on box i: a mask of 17 ticks boxes 0 and 4, "1/8" and "1/1".
    for (int32_t i = 0; i < 9; ++i)
        m_nAngle[i] = (m_nAngleMask >> i) & 1;
    // Keeps the two divisions below from dividing by zero. With unit 250 and scale 100 the price
    // is 2.5 and the smallest step 0.01.
    if (m_nUnitScale < 1)
        m_nUnitScale = 1;
    m_strPrice = FormatPrice(static_cast<float>(m_nPriceUnit) / static_cast<float>(m_nUnitScale));
    m_fMinStep = 1.0f / static_cast<float>(m_nUnitScale);
}

bool DGannProp::exchange(DataExchange& dx) {
    for (int32_t i = 0; i < 9; ++i)
        dx.check(gi::kAngleBoxes[i], m_nAngle[i]);
    dx.check(gi::kShowInfo, m_nShowInfo);
    changing_ = true;
    dx.text(gi::kPrice, m_strPrice);
    changing_ = false;
    return dx.ok();
}

void DGannProp::OnPriceChanged() {
    if (changing_)
        return;
    const std::string previous = m_strPrice;
    m_strPrice =
        static_cast<QLineEdit*>(static_cast<TemplateDialog*>(window())->control(gi::kPrice))
            ->text()
            .toStdString();
    // The validator admits an empty field and text such as "1.2.3". PriceOf turns both into 0,
    // which lies below the minimum step, so the previous text comes back.
    const double value = gann_detail::PriceOf(m_strPrice);
    if (value < m_fMinStep || value > gi::kMaxPrice) {
        m_strPrice = previous;
        DataExchange dx(*window(), ExchangeDirection::ToControls);
        exchange(dx);
    }
}

// A negative delta raises the price by one unit, 1 / m_nUnitScale: at scale 100, 2.50 becomes
// 2.51. A step past either limit leaves the price as it is.
bool DGannProp::OnSpin(int32_t delta) {
    const float step = delta < 0 ? 1.0f : -1.0f;
    const float next = static_cast<float>(gann_detail::PriceOf(m_strPrice)) +
                       step / static_cast<float>(m_nUnitScale);
    if (next >= m_fMinStep && next <= gi::kMaxPrice) {
        m_strPrice = FormatPrice(next);
        DataExchange dx(*window(), ExchangeDirection::ToControls);
        exchange(dx);
    }
    return false;
}

void DGannProp::onApply() {
    m_nAngleMask = 0;
    for (int32_t i = 0; i < 9; ++i)
        if (m_nAngle[i] != 0)
            m_nAngleMask |= 1 << i;
    // Rounded to the nearest unit: "2.5" at 100 is 250 and "1.201" at 1000 is 1201, where
    // truncating the double product would lose one unit.
    m_nPriceUnit = static_cast<int32_t>(
        std::llround(gann_detail::PriceOf(m_strPrice) * static_cast<double>(m_nUnitScale)));
}

}  // namespace chartpages
