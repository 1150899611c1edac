// The technical settings dialog of the chart screen.

#include "settings/CTecSetupDlg.h"

#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "Scr3002/settings/TecSetup.h"
#include "Scr3002Form.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/WindowOps.h"

using platform::ui::ControlKind;
using platform::ui::DialogItem;

// One selector page: a check list of series names, one line per kind of the page's table.
class CIndicatorPage : public platform::ui::PropertyPage {
public:
    // The order of kinds is the order of the rows: a row number is used as an index into m_kinds
    // everywhere. The page keeps a reference to the dialog, which owns the page and so outlives
    // it.
    CIndicatorPage(std::string title, int32_t listId, std::vector<int32_t> kinds,
                   CTecSetupDlg& dialog)
        : PropertyPage(std::move(title)),
          m_nListId(listId),
          m_kinds(std::move(kinds)),
          m_dialog(dialog) {}

    // Null until createWindow has run, and null again once Qt has destroyed the widget, because
    // m_pList is a QPointer.
    platform::ui::CheckListBox* List() const { return m_pList; }
    const std::vector<int32_t>& Kinds() const { return m_kinds; }
    // The price page is known by kind 0 in its first place, not by its class. A page without kinds
    // is not one.
    bool PricePage() const { return !m_kinds.empty() && m_kinds.front() == 0; }
    // The kinds of the marked lines, in list order.
    std::vector<int32_t> MarkedKinds() const {
        // Needs the page's window, since the list is read without a null test; SaveMarks asks
        // hasWindow() first. Any state but 0 counts as marked, so the price line's 2 and the other
        // lines' 1 both pass: kinds {0, 2, 1} with states {2, 0, 1} give {0, 1}.
        std::vector<int32_t> marked;
        for (int32_t row = 0; row < m_pList->itemCount(); ++row) {
            if (m_pList->check(row) != 0)
                marked.push_back(m_kinds[row]);
        }
        return marked;
    }
    // Gives -1 for a page not opened yet, for a list without a selection and for a row outside the
    // table, so callers need no test of their own.
    int32_t SelectedKind() const {
        if (m_pList == nullptr)
            return -1;
        const int32_t row = m_pList->currentSelection();
        return row >= 0 && row < static_cast<int32_t>(m_kinds.size()) ? m_kinds[row] : -1;
    }
    // The way back from a kind to its row, or -1 when this page does not list the kind. The dialog
    // uses it both to choose the opening page and to select the current line.
    int32_t RowOf(int32_t kind) const {
        const auto found = std::find(m_kinds.begin(), m_kinds.end(), kind);
        return found == m_kinds.end() ? -1 : static_cast<int32_t>(found - m_kinds.begin());
    }

protected:
    QWidget* createWindow(QWidget* parent) override {
        auto* page = new QWidget(parent);
        auto* layout = new QVBoxLayout(page);
        // The list fills the page less 10 pixels on each side.
        layout->setContentsMargins(10, 10, 10, 10);
        // The whole list is made with three states because the price line needs the partly checked
        // one. InitSelectorPage then takes the third state from the other lines.
        m_pList = new platform::ui::CheckListBox(page, platform::ui::CheckStates::Three);
        platform::ui::SetControlId(m_pList, m_nListId);
        m_pList->setItemHeight(18);
        layout->addWidget(m_pList);
        return page;
    }
    // The filling is left to the dialog, which knows the form, the shown list and the current
    // kind.
    void onInitPage() override { m_dialog.InitSelectorPage(*this); }

private:
    int32_t m_nListId;
    std::vector<int32_t> m_kinds;
    CTecSetupDlg& m_dialog;
    // The page widget owns the list as its Qt parent, so this pointer follows the list's life and
    // must not delete it.
    QPointer<platform::ui::CheckListBox> m_pList;
};

// The selector's first page, "インジケータ１": the price chart and the series drawn over it.
class CIndicator1 final : public CIndicatorPage {
public:
    explicit CIndicator1(CTecSetupDlg& dialog)
        : CIndicatorPage("インジケータ１", CTecSetupDlg::kIdIndicator1List,
                         std::vector<int32_t>(scr3002::kIndicator1Kinds.begin(),
                                              scr3002::kIndicator1Kinds.end()),
                         dialog) {}
};

// The selector's second page, "インジケータ2": the indicators of panes of their own.
class CIndicator2 final : public CIndicatorPage {
public:
    explicit CIndicator2(CTecSetupDlg& dialog)
        : CIndicatorPage("インジケータ2", CTecSetupDlg::kIdIndicator2List,
                         std::vector<int32_t>(scr3002::kIndicator2Kinds.begin(),
                                              scr3002::kIndicator2Kinds.end()),
                         dialog) {}
};

namespace {

DialogItem TecItem(int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx, int32_t cy,
                   uint32_t style, const char* text) {
    return DialogItem{id, kind, x, y, cx, cy, style, text};
}

// The two hidden items only lend their rectangles to the embedded sheets. The frame and the 適用
// button end at the same right edge, 163 + 260 = 373 + 50 = 423, which leaves 7 units of the 430
// wide dialog; moving one means moving the other.
platform::ui::DialogTemplate MakeTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = CTecSetupDlg::kTemplateId;
    t.caption = "テクニカル設定";
    t.cx = 430;
    t.cy = 236;
    t.items = {
        TecItem(CTecSetupDlg::kIdSelector, ControlKind::Custom, 7, 7, 150, 200, kStyleHidden, ""),
        TecItem(CTecSetupDlg::kIdFrame, ControlKind::Static, 163, 7, 260, 200, kStyleHidden, ""),
        TecItem(CTecSetupDlg::kIdDefault, ControlKind::PushButton, 163, 215, 50, 14, kStyleTabStop,
                "初期値"),
        TecItem(kIdOkButton, ControlKind::PushButton, 265, 215, 50, 14,
                kStyleTabStop | kStyleDefault, "OK"),
        TecItem(kIdCancelButton, ControlKind::PushButton, 319, 215, 50, 14, kStyleTabStop,
                "キャンセル"),
        TecItem(CTecSetupDlg::kIdApply, ControlKind::PushButton, 373, 215, 50, 14, kStyleTabStop,
                "適用"),
    };
    return t;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the reference handed to the
// base class and the rectangles looked up later come from one object.
const platform::ui::DialogTemplate& CTecSetupDlg::Template() {
    static const platform::ui::DialogTemplate t = MakeTemplate();
    return t;
}

// The selector pages receive *this while the dialog is still being constructed. They may store the
// reference here but must not call the dialog until it is complete.
CTecSetupDlg::CTecSetupDlg(Scr3002Form* owner)
    : TemplateDialog(Template(), owner),
      m_pForm(owner),
      m_pIndicator1(std::make_unique<CIndicator1>(*this)),
      m_pIndicator2(std::make_unique<CIndicator2>(*this)) {}

// Defined in this file because deleting the two selector pages through their unique_ptr needs the
// complete classes, which the header only declares.
CTecSetupDlg::~CTecSetupDlg() {
    // The sheets go first: they hold the pages, which are members.
    m_pSettings.reset();
    m_pSelector.reset();
}

// Page 0 is the first page and any other number means the second. The cast gives both branches of
// the choice a common pointer type.
platform::ui::CheckListBox* CTecSetupDlg::IndicatorList(int32_t page) const {
    const CIndicatorPage* p =
        page == 0 ? static_cast<const CIndicatorPage*>(m_pIndicator1.get()) : m_pIndicator2.get();
    return p->hasWindow() ? p->List() : nullptr;
}

std::vector<int32_t> CTecSetupDlg::WorkingKinds() const {
    std::vector<int32_t> kinds;
    for (const DJIPYOPROP& item : m_items)
        kinds.push_back(item.m_nTag);
    return kinds;
}

// The values are loaded into the page members before a settings sheet exists, because the pages
// show their members when the sheet is built at the end.
void CTecSetupDlg::onInitDialog() {
    // The loading exchange of the series the dialog opens on.
    SetModes(m_nCurrentKind);
    LoadKind(m_nCurrentKind);

    m_pSelector = std::make_unique<platform::ui::PropertySheet>("", this);
    m_pSelector->addPage(*m_pIndicator1);
    m_pSelector->addPage(*m_pIndicator2);
    // "インジケータ2" opens first only when the series is listed there alone.
    const bool first = m_pIndicator1->RowOf(m_nCurrentKind) >= 0;
    // A kind listed on both pages opens on the first, and so does a kind listed on neither, such
    // as -1.
    const bool second = m_pIndicator2->RowOf(m_nCurrentKind) >= 0;
    if (second && !first)
        m_pSelector->setActivePage(1);
    const platform::ui::DialogTemplate& t = Template();
    // The result of find is used without a test, so the hidden selector item has to stay in the
    // template. The same holds for the frame item in RebuildSettingsSheet.
    m_pSelector->embedIn(*this, t.itemRect(*t.find(kIdSelector)));
    RebuildSettingsSheet();
}

// Runs when a selector page gets its window, which for the second page may be long after the
// dialog opened. The marks come from the form's shown list and the selection from the kind current
// at that moment.
void CTecSetupDlg::InitSelectorPage(CIndicatorPage& page) {
    platform::ui::CheckListBox* list = page.List();
    const std::vector<int32_t>& shown = m_pForm->Current().shown;
    m_bSelecting = true;
    for (int32_t kind : page.Kinds()) {
        // Lines are added in the order of Kinds(), one for each kind. MarkedKinds and
        // OnLineSelected turn a row back into a kind by its index, so a skipped or sorted line
        // would attach marks and settings to the wrong series.
        const int32_t row = list->addString(m_pForm->GetJipyoName(kind));
        QListWidgetItem* item = list->item(row);
        const bool price = page.PricePage() && row == 0;
        // Only the price chart's line shows the third state; the others are marked or not.
        if (!price)
            item->setFlags(item->flags() & ~Qt::ItemIsUserTristate);
        // The price line gets state 2 whether or not the shown list holds kind 0; another line
        // gets 1 if its kind is in the list and 0 if not.
        const bool marked = std::find(shown.begin(), shown.end(), kind) != shown.end();
        list->setCheck(row, price ? 2 : (marked ? 1 : 0));
    }
    const int32_t current = page.RowOf(m_nCurrentKind);
    if (current >= 0)
        list->setCurrentSelection(current);
    m_bSelecting = false;
    const int32_t index = &page == m_pIndicator1.get() ? 0 : 1;
    // Connected after the filling, so the first marks and the first selection do not run the
    // handlers. The list is the context object, which ends the connection when the list is
    // destroyed.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, index, list] {
        if (!m_bSelecting)
            OnLineSelected(index, list->currentSelection());
    });
    if (page.PricePage()) {
        // The price chart cannot lose its mark: any change of a mark puts it back.
        QObject::connect(list, &QListWidget::itemChanged, list, [list](QListWidgetItem*) {
            // The test also ends the recursion: setCheck raises itemChanged again, and that second
            // call finds state 2 and does nothing.
            if (list->check(0) != 2)
                list->setCheck(0, 2);
        });
    }
}

// Moves the dialog from one series to another in a fixed order: store the old pages, change the
// current kind, load and show the new pages, then clear the other list.
void CTecSetupDlg::OnLineSelected(int32_t page, int32_t row) {
    CIndicatorPage& first = *m_pIndicator1;
    CIndicatorPage& second = *m_pIndicator2;
    CIndicatorPage& selected = page == 0 ? first : second;
    CIndicatorPage& other = page == 0 ? second : first;
    // A cleared selection arrives as row -1. It leaves the current kind and its settings sheet as
    // they are.
    if (row < 0 || row >= static_cast<int32_t>(selected.Kinds().size()))
        return;
    const int32_t kind = selected.Kinds()[row];
    // This must come before OnShowKind. OnLeaveKind reads the mode flags and the page members,
    // which still belong to the old kind here and are overwritten by the next load.
    if (kind != -1 && m_nCurrentKind != -1 && kind != m_nCurrentKind)
        OnLeaveKind(m_nCurrentKind);
    // Selecting the same kind on the other page rebuilds nothing; only the selection moves.
    if (kind != m_nCurrentKind) {
        m_nCurrentKind = kind;
        OnShowKind(kind);
    }
    // One line at most stays selected over both lists. SelectedKind asks the first page first, so
    // a selection left there would win over a line just chosen on the second. The flag keeps this
    // clearing from being taken for a choice by the user.
    if (other.hasWindow()) {
        m_bSelecting = true;
        other.List()->clearSelection();
        m_bSelecting = false;
    }
    if (page == 1)
        selected.List()->setFocus();
}

// The kinds are compared as numbers: 2 is the moving average, 1 the volume, 73 the exponential
// average and 13 the Bollinger band. No more than one mode is on, and other kinds turn all of them
// off. OnLeaveKind relies on these flags to recognise a family.
void CTecSetupDlg::SetModes(int32_t kind) {
    m_General.m_nJipyoKind = kind;
    m_Att.m_nJipyoKind = kind;
    m_General.m_bMA = m_Att.m_bMA = kind == 2;
    m_General.m_bVMA = m_Att.m_bVMA = kind == 1;
    m_General.m_bEMA = m_Att.m_bEMA = kind == 73;
    m_General.m_bBand = kind == 13;
}

void CTecSetupDlg::OnShowKind(int32_t kind) {
    SetModes(kind);
    // The chart marks the series being edited.
    CCanvas& chart = m_pForm->Chart();
    // A result of -1 means there is nothing to mark on the chart. An overlay kind is marked as an
    // object in the top region, any other kind by its whole pane.
    const int32_t pane = chart.GetRegionIndex(kind);
    if (pane != -1) {
        if (scr3002::IsOverlayKind(kind))
            chart.SetActiveObjectInTopRegion(kind, 0);
        else
            chart.SetActiveRegion(pane, 0);
        chart.update();
    }
    // Load first, then rebuild: the new sheet shows what the page members hold at that moment.
    LoadKind(kind);
    RebuildSettingsSheet();
}

// The pointer leads into m_items and becomes invalid when a record is added, so use it at once and
// do not keep it.
DJIPYOPROP* CTecSetupDlg::WorkingRecord(int32_t kind) {
    for (DJIPYOPROP& item : m_items) {
        if (item.m_nTag == kind)
            return &item;
    }
    return nullptr;
}

// The working record comes first because it holds edits the form has not received yet.
void CTecSetupDlg::LoadFromRecordOrForm(int32_t kind) {
    if (const DJIPYOPROP* item = WorkingRecord(kind)) {
        m_General.m_JipyoProp = *item;
        m_Att.m_JipyoProp = *item;
        // This branch does not go through the form's SetProperty, so the flag is set here from the
        // kind.
        m_Att.m_nOscFlag = kind == chartpages::jipyo_kind::kMacdOscillator ? 1 : 0;
    } else {
        m_pForm->SetProperty(m_General, m_Att, kind);
    }
}

// The cases are tested in order and the first match ends the load. What falls through to the end
// is a plain kind, a family not yet filled, or the band on its first visit.
void CTecSetupDlg::LoadKind(int32_t kind) {
    namespace jk = chartpages::jipyo_kind;
    if (kind == 0) {
        // The price page keeps what it showed once it was filled.
        if (!m_bPriceInited) {
            m_pForm->SetPropertyPriceChart(m_Price);
            m_bPriceInited = true;
        }
        return;
    }
    // Each family has a flag of its own, so filling the moving averages does not keep the volume
    // or exponential rows from being loaded on their first visit.
    const bool familyInited = (kind == jk::kVolume && m_General.m_bVMAInited) ||
                              (kind == jk::kMovingAverage && m_General.m_bMAInited) ||
                              (kind == jk::kExpMovingAverage && m_General.m_bEMAInited);
    if (familyInited) {
        // The family's rows stay as the user left them.
        m_General.SetInitParam();
        return;
    }
    // Unlike the families, the band gets a working record when it is left, so its parameters and
    // lines are read again here.
    if (kind == jk::kBollinger && m_General.m_bBandInited) {
        m_General.SetInitParam();
        LoadFromRecordOrForm(kind);
        return;
    }
    // These two kinds have parameter pages of their own but share the line page, so a working
    // record is copied into both.
    if (kind == jk::kFibonacci || kind == jk::kAutoTrend) {
        DJIPYOPROP& page =
            kind == jk::kFibonacci ? m_Fibonacci.m_JipyoProp : m_AutoTrend.m_JipyoProp;
        if (const DJIPYOPROP* item = WorkingRecord(kind)) {
            page = *item;
            m_Att.m_JipyoProp = *item;
        } else if (kind == jk::kFibonacci) {
            m_pForm->SetPropertyFibonacci(m_Fibonacci, m_Att);
        } else {
            m_pForm->SetPropertyAutoTrend(m_AutoTrend, m_Att);
        }
        return;
    }
    m_General.SetMinJipyoParam(kind == jk::kVolumeByPrice ? 5 : 1);
    LoadFromRecordOrForm(kind);
}

void CTecSetupDlg::RebuildSettingsSheet() {
    namespace jk = chartpages::jipyo_kind;
    // Pages of the old sheet lose their windows with it; the new sheet shows the members again.
    m_pSettings.reset();
    // The old sheet is destroyed before this one is made because both may hold the same member
    // pages; m_Att is in every set but the price one. The sheet owns no values, so rebuilding it
    // loses nothing that the members hold.
    m_pSettings = std::make_unique<platform::ui::PropertySheet>("", this);
    if (m_nCurrentKind == 0) {
        m_pSettings->addPage(m_Price);
    } else if (m_nCurrentKind == jk::kFibonacci) {
        m_pSettings->addPage(m_Fibonacci);
        m_pSettings->addPage(m_Att);
    } else if (m_nCurrentKind == jk::kAutoTrend) {
        m_pSettings->addPage(m_AutoTrend);
        m_pSettings->addPage(m_Att);
    } else {
        m_pSettings->addPage(m_General);
        m_pSettings->addPage(m_Att);
    }
    const platform::ui::DialogTemplate& t = Template();
    m_pSettings->embedIn(*this, t.itemRect(*t.find(kIdFrame)));
}

// Moves the edits from the windows into the page members, then from there into the kind's working
// record. It has to run while the pages still hold this kind.
void CTecSetupDlg::OnLeaveKind(int32_t kind) {
    namespace jk = chartpages::jipyo_kind;
    if (kind == -1)
        return;
    // The shown page is read and every opened page stores its values.
    if (m_pSettings)
        m_pSettings->apply();
    // The price values stay in m_Price, from where HandOver passes them to the form.
    if (kind == 0)
        return;
    // The moving-average families keep their values in the pages until OK or 適用.
    if (m_General.m_bMA || m_General.m_bVMA || m_General.m_bEMA)
        return;
    DJIPYOPROP* item = WorkingRecord(kind);
    if (item == nullptr) {
        DJIPYOPROP made;
        made.m_nTag = kind;
        made.m_strName = m_pForm->GetJipyoName(kind);
        m_items.push_back(made);
        // Taken again after push_back, which may have moved the records. The pointer is valid
        // until the next record is added.
        item = &m_items.back();
    }
    // The parameters come from whichever page this kind uses, the lines from the shared line page.
    // Only these two parts are replaced; the record's tag and name stay as made.
    const DJIPYOPROP& params = kind == jk::kFibonacci   ? m_Fibonacci.m_JipyoProp
                               : kind == jk::kAutoTrend ? m_AutoTrend.m_JipyoProp
                                                        : m_General.m_JipyoProp;
    item->m_Param = params.m_Param;
    item->m_LineProps = m_Att.m_JipyoProp.m_LineProps;
}

// Writes straight into the form's current settings, so it belongs to OK and 適用 alone.
void CTecSetupDlg::SaveMarks() {
    std::vector<int32_t>& shown = m_pForm->Current().shown;
    std::vector<int32_t> marked1;
    if (m_pIndicator1->hasWindow()) {
        marked1 = m_pIndicator1->MarkedKinds();
    } else {
        // A page never opened keeps the marks it would have shown.
        for (int32_t kind : scr3002::kIndicator1Kinds) {
            if (kind == 0 || std::find(shown.begin(), shown.end(), kind) != shown.end())
                marked1.push_back(kind);
        }
    }
    // An empty optional says the second page was never opened, which is different from an opened
    // page with no marks. MergeShownMarks needs the two cases apart.
    std::optional<std::vector<int32_t>> marked2;
    if (m_pIndicator2->hasWindow())
        marked2 = m_pIndicator2->MarkedKinds();
    shown = scr3002::MergeShownMarks(shown, marked1, marked2);
}

int32_t CTecSetupDlg::SelectedKind() const {
    const int32_t first = m_pIndicator1->SelectedKind();
    return first != -1 ? first : m_pIndicator2->SelectedKind();
}

// The marks and the shown page are stored first, because the form receives page members and
// working records, not windows. A part whose flag is not set was not filled in this dialog, so it
// is skipped and the form keeps its values.
void CTecSetupDlg::HandOver() {
    if (m_General.hasWindow())
        m_General.InputCheck();
    SaveMarks();
    OnLeaveKind(SelectedKind());
    if (m_bPriceInited)
        m_pForm->GetPropertyPriceChart(m_Price);
    // The last argument chooses the family: true for the moving averages, false for the volume
    // averages. Both share the same two pages.
    if (m_General.m_bMAInited)
        m_pForm->GetPropertyMA(m_General, m_Att, true);
    if (m_General.m_bVMAInited)
        m_pForm->GetPropertyMA(m_General, m_Att, false);
    if (m_General.m_bEMAInited)
        m_pForm->GetPropertyEMA(m_General, m_Att);
    if (m_General.m_bBandInited)
        m_pForm->GetPropertyBB(m_General);
    // Comes after OnLeaveKind, so the records include the edits of the series still shown.
    m_pForm->GetProperty(m_items);
}

void CTecSetupDlg::OnApply() {
    HandOver();
    m_pForm->OnTecDlgApply();
    if (m_General.m_bMAInited || m_General.m_bVMAInited || m_General.m_bEMAInited) {
        // The families' pages show what the form now holds.
        namespace jk = chartpages::jipyo_kind;
        // LoadKind would return early for a family already filled and keep the rows in the page.
        // The direct call to LoadFromRecordOrForm below goes round that test, so a family without
        // a working record is read back from the form.
        SetModes(m_nCurrentKind);
        if (m_nCurrentKind == jk::kFibonacci || m_nCurrentKind == jk::kAutoTrend)
            LoadKind(m_nCurrentKind);  // their own pages: from the working record
        else if (m_nCurrentKind > 0)
            LoadFromRecordOrForm(m_nCurrentKind);
        RebuildSettingsSheet();
    }
}

// Changes page members only and then rebuilds the sheet; the values reach the form with the next
// OK or 適用.
void CTecSetupDlg::OnDefault() {
    namespace jk = chartpages::jipyo_kind;
    const int32_t kind = SelectedKind();
    if (kind == -1)
        return;
    const scr3002::ReserveChartSettings& reserve = m_pForm->Reserve();
    if (kind == jk::kMovingAverage || kind == jk::kVolume || kind == jk::kExpMovingAverage) {
        // The number indexes the family rows in both pages: 0 moving average, 1 volume, 2
        // exponential.
        const int32_t family = kind == jk::kMovingAverage ? 0 : (kind == jk::kVolume ? 1 : 2);
        const int32_t first = family == 1 ? 6 : 0;
        const scr3002::MaFamily& lines = family == 2 ? reserve.ema : reserve.ma;
        DJIPYOPROP& rows = m_General.m_MAJipyoProp[family];
        DJIPYOPROP& styles = m_Att.m_MAJipyoProp[family];
        for (int32_t r = 0; r < chartpages::jipyo_general::kRows; ++r) {
            const DJIPYOPROP& line =
                family == 2 ? reserve.data.m_EmaProp[first + r] : reserve.data.m_MaProp[first + r];
            rows.m_Param.m_nValue[r] = lines.period[first + r];
            styles.m_LineProps.m_Line[r].m_crLine = line.m_LineProps.m_Line[0].m_crLine;
            styles.m_LineProps.m_Line[r].m_nThickness = line.m_LineProps.m_Line[0].m_nThickness;
            styles.m_LineProps.m_Line[r].m_strName = line.m_LineProps.m_Line[0].m_strName;
        }
        if (kind == jk::kVolume)
            m_Att.m_crVolume = reserve.data.m_VolumeProp.m_BarProp.m_crBar;
    } else if (kind == 0) {
        m_Price.m_nChartStyle = reserve.chartStyle;
        m_Price.m_AllProp = reserve.data.m_PriceProp;
        // The price page carries the background colour in a reserved slot of its record, while the
        // settings keep it in option 1.
        m_Price.m_AllProp.m_nReserved[chartpages::draw_object_prop::kBackSlot] =
            reserve.data.m_nOption[1];
        // Counts as a filled page: LoadKind will not replace these values with the form's, and
        // HandOver will send them.
        m_bPriceInited = true;
    } else {
        if (kind == jk::kBollinger)
            m_General.m_nUseBand = reserve.bollingerUsed;
        const DJIPYOPROP* record = nullptr;
        for (const DJIPYOPROP& r : reserve.jipyo) {
            if (r.m_nTag == kind) {
                record = &r;
                break;
            }
        }
        // Without a reserve record the pages keep what they show and the sheet is not rebuilt.
        if (record == nullptr)
            return;
        if (kind == jk::kAutoTrend) {
            m_AutoTrend.m_JipyoProp = *record;
        } else {
            m_General.m_JipyoProp = *record;
            if (kind == jk::kFibonacci)
                m_Fibonacci.m_JipyoProp = *record;
        }
        m_Att.m_JipyoProp = *record;
    }
    RebuildSettingsSheet();
}

// OK hands the values over and closes without calling OnTecDlgApply. キャンセル closes without handing
// anything over, but what an earlier 適用 sent stays in the form.
void CTecSetupDlg::onCommand(int32_t id) {
    switch (id) {
        case platform::ui::kIdOkButton:
            HandOver();
            endDialog(platform::ui::kIdOkButton);
            return;
        case platform::ui::kIdCancelButton:
            endDialog(platform::ui::kIdCancelButton);
            return;
        case kIdApply:
            OnApply();
            return;
        case kIdDefault:
            OnDefault();
            return;
        default:
            TemplateDialog::onCommand(id);
    }
}
