/*
 * Edits the lines of one indicator as rows of name, colour and thickness, with an extra row for
 * the volume colour. All traffic goes through exchange: it moves the colours, then either stores
 * the rows or shows every row and lets the initialiser for the current mode fill names and
 * thicknesses and hide what is not needed. Colours pass through m_JipyoProp in every mode; for the
 * three moving-average families they are copied in from m_MAJipyoProp first, and saving writes the
 * rows back there. createWindow has to run first, as it fills the map that Control searches.
 */
#include "ChartEngineEx/dialogs/DJipyoGeneralAttPage.h"

#include <QLabel>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/dialogs/ChartPageControls.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralPage.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace chartpages {

namespace ja = jipyo_att;

namespace att_detail {

DialogTemplate MakeTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = ja::kTemplateId;
    t.caption = "スタイル設定";
    t.cx = 220;
    t.cy = 132;
    for (int32_t r = 0; r < ja::kRows; ++r) {
        // Rows are 20 units apart, so row 2 lies at y 50.
        const int32_t y = 10 + r * 20;
        t.items.push_back(
            {ja::kLabel[r], ControlKind::Static, 10, y + 2, 90, 10, kStyleNone, "Static", ""});
        t.items.push_back({ja::kColour[r], ControlKind::Custom, 104, y, 44, 13, kStyleTabStop, "",
                           "CColourPicker"});
        t.items.push_back({ja::kWidth[r], ControlKind::Custom, 154, y, 50, 13, kStyleTabStop, "",
                           "CLineStyleCombo"});
    }
    // The volume row has a fixed place at about y 110, where a row with index 5 would also fall,
    // so more than five rows would need a new layout.
    t.items.push_back(
        {ja::kVolumeLabel, ControlKind::Static, 10, 112, 90, 10, kStyleNone, "出来高色", ""});
    t.items.push_back({ja::kVolumeColour, ControlKind::Custom, 104, 110, 44, 13, kStyleTabStop, "",
                       "CColourPicker"});
    return t;
}

}  // namespace att_detail

DJipyoGeneralAtt::DJipyoGeneralAtt() : PropertyPage("スタイル設定") {}

DJipyoGeneralAtt::~DJipyoGeneralAtt() = default;

const DialogTemplate& DJipyoGeneralAtt::Template() {
    static const DialogTemplate t = att_detail::MakeTemplate();
    return t;
}

TemplateDialog* DJipyoGeneralAtt::Dialog() const {
    return static_cast<TemplateDialog*>(window());
}

// controls_ is emptied only by the next createWindow, so the window test keeps pointers of a
// closed dialog from being handed out. An unknown id gives null.
QWidget* DJipyoGeneralAtt::Control(int32_t id) const {
    if (window() == nullptr)
        return nullptr;
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

QWidget* DJipyoGeneralAtt::createWindow(QWidget* parent) {
    auto* dialog = new TemplateDialog(Template(), nullptr, ChartPageControls());
    dialog->makeChildPage(parent);
    // Needed when the page is created again: emplace does not replace an existing key, so the
    // pointers of the former dialog would otherwise stay in the map.
    controls_.clear();
    for (QWidget* child : ChildWindows(dialog))
        controls_.emplace(ControlIdOf(child), child);  // the first with an id wins, as control()
    // The sheet sizes itself to its pages: the page asks for its template's client size.
    const Size client = Template().clientSize();
    dialog->setMinimumSize(client.cx, client.cy);
    return dialog;
}

// Translates a row into an index of m_Line. Showing, exchanging and storing must use the same
// table, or a row would show one line and save into another.
const std::array<int32_t, ja::kRows>& DJipyoGeneralAtt::RowLines() const {
    return m_nJipyoKind == jipyo_kind::kFibonacci ? ja::kFibonacciLines : ja::kOrdinaryLines;
}

void DJipyoGeneralAtt::HideRow(int32_t row) {
    for (int32_t id : {ja::kLabel[row], ja::kColour[row], ja::kWidth[row]})
        Control(id)->hide();
}

// Fills names and thicknesses only; the colours have already been moved by exchange. Thickness
// counts from 1 and the list from 0, so thickness 3 selects row 2.
void DJipyoGeneralAtt::ShowLines(const DJIPYOPROP& record,
                                 const std::array<int32_t, ja::kRows>& lines) {
    for (int32_t r = 0; r < ja::kRows; ++r) {
        const DLINEPROP& line = record.m_LineProps.m_Line[lines[r]];
        auto* width = static_cast<CLineStyleCombo*>(Control(ja::kWidth[r]));
        width->SetStyleOption(3);
        width->setCurrentIndex(line.m_nThickness - 1);
        static_cast<QLabel*>(Control(ja::kLabel[r]))
            ->setText(QString::fromStdString(line.m_strName));
    }
}

// Hides from row count to the end: a count of 3 leaves rows 0 to 2, a negative count hides all
// rows, and a count of kRows or more hides none.
void DJipyoGeneralAtt::HideRowsByCount(int32_t count) {
    for (int32_t r = count < 0 ? 0 : count; r < ja::kRows; ++r)
        HideRow(r);
}

void DJipyoGeneralAtt::SetInitLine() {
    if (Dialog() == nullptr)
        return;
    // Hidden rows are still filled below, because StoreRows reads every row back, visible or not.
    HideRowsByCount(m_JipyoProp.m_LineProps.m_nLineCnt);
    ShowLines(m_JipyoProp, ja::kOrdinaryLines);
}

void DJipyoGeneralAtt::SetInitLineFibonacci() {
    if (Dialog() == nullptr)
        return;
    HideRowsByCount(m_JipyoProp.m_LineProps.m_nLineCnt);
    // The count hides screen rows, while this table decides which line each remaining row shows.
    ShowLines(m_JipyoProp, ja::kFibonacciLines);
}

void DJipyoGeneralAtt::SetInitLineEx() {
    if (Dialog() == nullptr)
        return;
    // Three colours only (the rising, falling and unchanged colours of an oscillator).
    for (int32_t r = 3; r < ja::kRows; ++r) {
        Control(ja::kLabel[r])->hide();
        Control(ja::kColour[r])->hide();
    }
    // This mode has no thickness choice, so the lists disappear from the three remaining rows too.
    for (int32_t r = 0; r < ja::kRows; ++r)
        Control(ja::kWidth[r])->hide();
    for (int32_t r = 0; r < 3; ++r)
        static_cast<QLabel*>(Control(ja::kLabel[r]))
            ->setText(QString::fromStdString(m_JipyoProp.m_LineProps.m_Line[r].m_strName));
}

void DJipyoGeneralAtt::SetInitLineMA(bool priceChart) {
    if (Dialog() == nullptr)
        return;
    // Record 0 belongs to the price chart and record 1 to the volume chart. The line count is not
    // consulted, so every row stays visible.
    ShowLines(m_MAJipyoProp[priceChart ? 0 : 1], ja::kOrdinaryLines);
    if (priceChart) {
        Control(ja::kVolumeLabel)->hide();
        Control(ja::kVolumeColour)->hide();
    }
}

void DJipyoGeneralAtt::SetInitLineEMA() {
    if (Dialog() == nullptr)
        return;
    ShowLines(m_MAJipyoProp[2], ja::kOrdinaryLines);
    Control(ja::kVolumeLabel)->hide();
    Control(ja::kVolumeColour)->hide();
}

void DJipyoGeneralAtt::SetInitParam() {
    if (m_nJipyoKind == jipyo_kind::kMovingAverage)
        m_nMaxParam = 900;
}

void DJipyoGeneralAtt::StoreRows(DJIPYOPROP& record, const std::array<int32_t, ja::kRows>& lines) {
    for (int32_t r = 0; r < ja::kRows; ++r) {
        DLINEPROP& line = record.m_LineProps.m_Line[lines[r]];
        const int32_t row = static_cast<CLineStyleCombo*>(Control(ja::kWidth[r]))->currentIndex();
        // With nothing selected the index is -1, and the line keeps its thickness instead of
        // getting 0.
        if (row >= 0)
            line.m_nThickness = row + 1;
        line.m_crLine = static_cast<CColourPicker*>(Control(ja::kColour[r]))->GetColour();
    }
}

// Loads or saves the page, as dx directs. The mode flags are tested in the order m_bMA, m_bVMA,
// m_bEMA, both for storing and for showing, and they take precedence over the indicator kind.
bool DJipyoGeneralAtt::exchange(DataExchange& dx) {
    for (int32_t family = 0; family < 3; ++family) {
        const bool set = family == 0 ? m_bMA : (family == 1 ? m_bVMA : m_bEMA);
        if (!set)
            continue;
        // The colour controls are bound to m_JipyoProp, so a family's colours have to be there
        // before the exchange below. When saving, that exchange then replaces them with the
        // colours picked on the page.
        for (int32_t i = 0; i < ja::kRows; ++i)
            m_JipyoProp.m_LineProps.m_Line[i].m_crLine =
                m_MAJipyoProp[family].m_LineProps.m_Line[i].m_crLine;
    }
    const std::array<int32_t, ja::kRows>& lines = RowLines();
    for (int32_t r = 0; r < ja::kRows; ++r)
        DDX_ColourButton(dx, ja::kColour[r], m_JipyoProp.m_LineProps.m_Line[lines[r]].m_crLine);
    DDX_ColourButton(dx, ja::kVolumeColour, m_crVolume);
    // A failed exchange ends here, before any thickness is stored or any row is shown or hidden.
    if (!dx.ok())
        return false;

    if (dx.saving()) {
        // For a family m_JipyoProp is only the working copy, so the rows go back to the family's
        // own record, always in ordinary line order.
        if (m_bMA || m_bVMA || m_bEMA)
            StoreRows(m_MAJipyoProp[m_bMA ? 0 : (m_bVMA ? 1 : 2)], ja::kOrdinaryLines);
        else
            StoreRows(m_JipyoProp, lines);
        return true;
    }

    // A page switched to another record while it stays open shows every row again first; the
    // mode then hides what it does not use.
    for (int32_t r = 0; r < ja::kRows; ++r)
        for (int32_t id : {ja::kLabel[r], ja::kColour[r], ja::kWidth[r]})
            Control(id)->show();
    // Only the volume chart's moving averages show the volume colour row.
    const bool volumeRow = !m_bMA && m_bVMA;
    Control(ja::kVolumeLabel)->setVisible(volumeRow);
    Control(ja::kVolumeColour)->setVisible(volumeRow);
    // The family branches return early, which keeps the line count of m_JipyoProp from hiding
    // their rows.
    if (m_bMA) {
        SetInitLineMA(true);
        return true;
    }
    if (m_bVMA) {
        SetInitLineMA(false);
        return true;
    }
    if (m_bEMA) {
        SetInitLineEMA();
        return true;
    }
    if (m_nJipyoKind == jipyo_kind::kFibonacci) {
        SetInitLineFibonacci();
        return true;
    }
    SetInitParam();
    if (m_nOscFlag != 0)
        SetInitLineEx();
    else
        SetInitLine();
    // Comes after the initialiser and takes away only the thickness lists; names and colours of
    // these rows stay as they were set.
    if (m_nJipyoKind == jipyo_kind::kVolumeByPrice)
        for (int32_t r = 0; r < 3; ++r)
            Control(ja::kWidth[r])->hide();
    return true;
}

}  // namespace chartpages
