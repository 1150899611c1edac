// The chart window's menus as tables (ChartMenus.h).

#include "ChartEngineEx/canvas/ChartMenus.h"

#include <vector>

namespace chartmenus {

namespace {

// One row: a command (id > 0), a separator (id 0) or a pop-up (id -1) whose rows follow one
// level deeper.
struct Row {
    // 0 is the top level. Each step down must come directly after its pop-up row, because Fill
    // works out the nesting from this number and the row order alone.
    int32_t depth;
    // The value passed to appendCommand, unless it is 0 or kPopup, which Fill tests first.
    int32_t id;
    // Null in the separator rows, where Fill does not read it. The row keeps only the pointer, so
    // the text has to outlive the table; string literals do.
    const char* text;
};

constexpr int32_t kPopup = -1;

// Rows appear in the menu in this order. An id is not unique here: 32779 and 32817 each stand
// under a Trend Line label and again under a Line label, so a row cannot be found by its id alone.
const std::vector<Row> kChart = {
    {0, 32850, "成行　買"},
    {0, 32851, "成行　売"},
    {0, 0, nullptr},
    {0, 32852, "指値　買"},
    {0, 32853, "指値　売"},
    {0, 32854, "トリガ　買"},
    {0, 32855, "トリガ　売"},
    {0, 0, nullptr},
    {0, 32856, "単一注文"},
    {0, 32857, "IfDone"},
    {0, 32858, "OCO"},
    {0, 32859, "IfDoneOCO "},
    {0, 32860, "ストリーミング "},
    {0, 32861, "クイック注文"},
    {0, 0, nullptr},
    {0, 32862, "注文表示"},
    {0, 32863, "建玉表示"},
    {0, 2010, "データウィンドウ"},
    {0, 2011, "データ一覧"},
    {0, 2012, "Tooltipデータ表示"},
    {0, 0, nullptr},
    {0, kPopup, "拡大/縮小"},
    {1, 32814, "拡大"},
    {1, 32815, "縮小"},
    {1, 2002, "全体表示"},
    {0, kPopup, "インジケーター表示切替"},
    {1, 32783, "横表示"},
    {1, 32784, "縦表示"},
    {0, kPopup, "インデックス設定(最大/最小設定)"},
    {1, 32781, "全体インデックス使用"},
    {1, 32782, "選択インデックス使用"},
    {1, 32818, "選択インデックス使用(移動平均対象外)"},
    {0, 2014, "逆転チャート"},
    {0, 0, nullptr},
    {0, 2007, "クロスライン"},
    {0, kPopup, "トレンドライン"},
    {1, 32786, "ライン"},
    {1, 32787, "トレンドライン"},
    {1, 32788, "ホリゾンタルライン"},
    {1, 32789, "バーティカルライン"},
    {1, 32790, "文字入力"},
    {1, 32810, "一目均衡1"},
    {1, 32809, "一目均衡2"},
    {1, 32791, "フィボナッチ・アーク"},
    {1, 32792, "フィボナッチ・ファン"},
    {1, 32793, "フィボナッチ・リトレースメント"},
    {1, 32794, "フィボナッチ・タイムゾーン "},
    {1, 32795, "ギャン・ファン・アップ"},
    {1, 32796, "ギャン・ファン・ダウン"},
    {1, 32797, "スピードライン"},
    {1, 32798, "アンドリュース・ピッチフォーク"},
    {1, 32811, "アングル"},
    {1, 32803, "線形回帰線"},
    {1, 32804, "Raff回帰チャネル"},
    {1, 32805, "標準偏差チャネル"},
    {1, 32806, "標準誤差チャネル"},
    {1, 32807, "三分割線"},
    {1, 32808, "四分割線"},
    {1, 32799, "ボックス"},
    {1, 32800, "サークル"},
    {1, 32801, "上向き矢印"},
    {1, 32802, "下向き矢印"},
    {1, 32812, "シンボル"},
    {0, 32785, "トレンドライン全削除"},
    {0, 32824, "Save Trend Line 管理 "},
    {0, 0, nullptr},
    {0, 32778, "Chart設定(移動平均)"},
    {0, 32819, "指標設定"},
    {0, 0, nullptr},
    {0, 32779, "選択 Trend Line 設定"},
    {0, 32817, "選択 Trend Line 削除"},
    {0, 32822, "選択 Trend Line 複写"},
    {0, 0, nullptr},
    {0, 32779, "選択 Line 設定"},
    {0, 32817, "選択 Line 削除"},
    {0, 0, nullptr},
    {0, 32821, "Excel Fileに保存する"},
    {0, 32780, "Excelに渡す"},
    {0, 0, nullptr},
    {0, kPopup, "補助線 View 設定 "},
    {1, 5200, "最高/最安値"},
    {1, 5202, "補助線 "},
};

// The derived charts' menus: the data window, the chart settings and the chart's own settings.
std::vector<Row> Derived(const char* own) {
    // The three rows that each derived menu starts with; a null own leaves it at these.
    std::vector<Row> rows = {
        {0, 2010, "データウィンドウ"}, {0, 0, nullptr}, {0, 32778, "Chart設定"}};
    // The chart's own settings sit behind a second separator. The command is 32816 for each
    // derived chart and only the label differs, so the id alone does not tell which chart's
    // settings were asked for.
    if (own != nullptr) {
        rows.push_back({0, 0, nullptr});
        rows.push_back({0, 32816, own});
    }
    return rows;
}

const std::vector<Row> kDisplayStyle2 = {{0, 2012, "Tooltipデータ表示"}, {0, 2007, "CrossLine"}};
const std::vector<Row> kOrderMark = {{0, 32864, "注文変更"}, {0, 32865, "注文取消"}};
const std::vector<Row> kPositionMark = {
    {0, 32866, "単一注文で決済"}, {0, 32867, "OCO注文で決済"}, {0, 32868, "ストリーミングで決済"}};

// Appends the rows of one level and calls itself for a pop-up. The index i is shared by reference,
// so the nested call moves it past the pop-up's rows and the outer loop goes on behind them. For
// 拡大/縮小 at depth 0 the inner call takes 32814, 32815 and 2002 at depth 1, then stops at the next
// row of depth 0.
void Fill(platform::ui::MenuModel& menu, const std::vector<Row>& rows, std::size_t& i,
          int32_t depth) {
    // A change of depth ends the level. A deeper row that does not follow a pop-up would therefore
    // end the top level too, and the rows after it would be missing from the menu.
    while (i < rows.size() && rows[i].depth == depth) {
        // The index moves on before the row is handled, so a nested Fill starts at the pop-up's
        // first row and not at the pop-up itself.
        const Row& row = rows[i++];
        if (row.id == 0) {
            menu.appendSeparator();
        } else if (row.id == kPopup) {
            Fill(menu.appendPopup(row.text), rows, i, depth + 1);
        } else {
            menu.appendCommand(row.id, row.text);
        }
    }
}

}  // namespace

// Gives the menu id that LoadChartMenu takes for a chart style, or 0 for a style without a derived
// menu. The ids do not run in the order of the styles (1005 gives 5044, 1006 gives 5041), so they
// cannot be computed from them.
int32_t DerivedChartMenu(int32_t style) {
    switch (style) {
        case 1006:
            return 5041;
        case 1007:
            return 5042;
        case 1008:
            return 5043;
        case 1005:
            return 5044;
        case 1009:
            return 5045;
        case 1010:
        case 1011:
            return 5046;
        case 1012:
            return 5047;
        default:
            return 0;
    }
}

// Picks the table for the id and builds a new model from it on each call.
platform::ui::MenuModel LoadChartMenu(int32_t id) {
    std::vector<Row> rows;
    switch (id) {
        case kChartMenu:
            rows = kChart;
            break;
        case 5041:
            rows = Derived("逆ウォッチ設定");
            break;
        case 5042:
            // The doubled ampersand is the Windows menu notation for one visible &; a single one
            // would mark the next letter as the access key.
            rows = Derived("P&&F 設定");
            break;
        case 5043:
            rows = Derived(nullptr);
            break;
        case 5044:
            rows = Derived("出来高帯 設定");
            break;
        case 5045:
            rows = Derived("TwistLine設定");
            break;
        case 5046:
            rows = Derived("KAKI(SWING)設定");
            break;
        case 5047:
            rows = Derived("Renko設定");
            break;
        case kDisplayStyle2Menu:
            rows = kDisplayStyle2;
            break;
        case kOrderMarkMenu:
            rows = kOrderMark;
            break;
        case kPositionMarkMenu:
            rows = kPositionMark;
            break;
        // An unknown id leaves rows empty, and the caller gets a menu without entries, not an
        // error.
        default:
            break;
    }
    platform::ui::MenuModel menu;
    std::size_t i = 0;
    Fill(menu, rows, i, 0);
    return menu;
}

}  // namespace chartmenus
