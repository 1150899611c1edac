// A 60-item context menu of the chart measured and drawn, as a menu is when it opens: the flat
// owner-drawn code converts and measures the menu (one measurement word per item), then measures
// and draws every item through its buffer onto the menu's image, one item highlighted.
//
// Against Qt's common style doing the same work for the same items: the size of each item as a
// menu item (CT_MenuItem with the font's metrics) and its drawing (CE_MenuItem) onto an image of
// the same size, one item highlighted. QCommonStyle itself leaves CE_MenuItem undrawn, so the
// reference is its Fusion descendant (QStyleFactory "Fusion"), Qt's own full menu item.
//
// Both sides run in one process on the offscreen platform, each warmed up first, with the same
// fonts resolved once; the two sides take turns run by run. Prints the median time of one menu
// over 9 runs of 200 menus each, and the ratio.

#include <QApplication>
#include <QCommonStyle>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/controls/GdiHelpers.h"
#include "ChartEngineEx/controls/Menu2XP.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/PainterContext.h"

using namespace platform::ui;

namespace {

constexpr int kItems = 60;
constexpr int kMenusPerRun = 200;
constexpr int kRuns = 9;
constexpr int kWidth = 260;

struct Entry {
    std::string text;  // label, tab, shortcut
    bool separator = false;
    bool checked = false;
    bool radio = false;
    bool enabled = true;
};

std::vector<Entry> Entries() {
    std::vector<Entry> entries;
    for (int i = 0; i < kItems; ++i) {
        Entry e;
        if (i % 10 == 9) {
            e.separator = true;
        } else {
            char text[64];
            if (i % 3 == 0)
                std::snprintf(text, sizeof text, "トレンドライン %d\tCtrl+%d", i, i % 10);
            else
                std::snprintf(text, sizeof text, "&Indicator %d", i);
            e.text = text;
            e.checked = i % 7 == 0;
            e.radio = i % 14 == 0;
            e.enabled = i % 11 != 5;
        }
        entries.push_back(e);
    }
    return entries;
}

MenuModel ModelOf(const std::vector<Entry>& entries) {
    MenuModel menu;
    int32_t id = 32800;
    for (const Entry& e : entries) {
        if (e.separator) {
            menu.appendSeparator();
            continue;
        }
        menu.appendCommand(id++, e.text);
        MenuItem& item = menu.itemAt(menu.count() - 1);
        item.checked = e.checked;
        item.radio = e.radio;
        item.enabled = e.enabled;
    }
    return menu;
}

// Our side: a fresh menu each time (as a context menu is built when it opens), converted and
// measured, then every item measured and drawn.
int64_t OwnerDrawnMenu(const std::vector<Entry>& entries, QWidget& owner, QImage& image) {
    MenuModel menu = ModelOf(entries);
    Menu2XP_InitMenuPopup(&owner, menu, true, false);
    int64_t height = 0;
    std::vector<Size> sizes;
    for (std::size_t i = 0; i < menu.count(); ++i) {
        sizes.push_back(Menu2XP_MeasureItem(menu.item(i)));
        height += sizes.back().cy;
    }
    QPainter painter(&image);
    PainterContext dc(painter, {0, 0, image.width(), image.height()});
    int32_t y = 0;
    for (std::size_t i = 0; i < menu.count(); ++i) {
        const Rect item{0, y, kWidth, y + sizes[i].cy};
        Menu2XP_DrawItem(dc, menu, i, item, i == 12 ? kMenuItemSelected : 0);
        y += sizes[i].cy;
    }
    return height;
}

// The reference: QCommonStyle's menu items for the same entries.
int64_t StyleMenu(const std::vector<Entry>& entries, const QCommonStyle& style, const QFont& font,
                  QImage& image) {
    QFontMetrics metrics(font);
    int64_t height = 0;
    std::vector<QStyleOptionMenuItem> options;
    options.reserve(entries.size());
    for (const Entry& e : entries) {
        QStyleOptionMenuItem option;
        option.font = font;
        option.fontMetrics = metrics;
        option.palette = QApplication::palette();
        option.state = QStyle::State_None;
        if (e.enabled)
            option.state |= QStyle::State_Enabled;
        option.menuItemType =
            e.separator ? QStyleOptionMenuItem::Separator : QStyleOptionMenuItem::Normal;
        option.checkType = !e.checked ? QStyleOptionMenuItem::NotCheckable
                           : e.radio  ? QStyleOptionMenuItem::Exclusive
                                      : QStyleOptionMenuItem::NonExclusive;
        option.checked = e.checked;
        option.text = QString::fromStdString(e.text);
        option.maxIconWidth = 16;
        option.reservedShortcutWidth = 0;
        const QSize size = style.sizeFromContents(
            QStyle::CT_MenuItem, &option,
            QSize(metrics.horizontalAdvance(option.text), metrics.height()), nullptr);
        option.rect = QRect(0, static_cast<int>(height), kWidth, size.height());
        height += size.height();
        options.push_back(option);
    }
    QPainter painter(&image);
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i == 12)
            options[i].state |= QStyle::State_Selected;
        style.drawControl(QStyle::CE_MenuItem, &options[i], &painter, nullptr);
    }
    return height;
}

template <typename F>
double MenuMs(F&& one) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMenusPerRun; ++i)
        one();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count() /
           kMenusPerRun;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::vector<Entry> entries = Entries();
    QWidget owner;
    Menu2XP_SetXPLook(&owner, true);
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    const auto* common = dynamic_cast<const QCommonStyle*>(fusion.get());
    if (!common) {
        std::fprintf(stderr, "the Fusion style is missing\n");
        return 1;
    }
    const QCommonStyle& style = *common;
    const QFont font = ResolveFont(StockFont(DEFAULT_GUI_FONT)).font;
    QImage ours(kWidth, 1400, QImage::Format_ARGB32_Premultiplied);
    QImage theirs(kWidth, 1400, QImage::Format_ARGB32_Premultiplied);
    ours.fill(Qt::white);
    theirs.fill(Qt::white);

    int64_t sink = 0;
    // Warm up both sides (fonts, glyph caches, first touch of the images).
    for (int i = 0; i < 20; ++i) {
        sink += OwnerDrawnMenu(entries, owner, ours);
        sink += StyleMenu(entries, style, font, theirs);
    }
    std::vector<double> oursMs, theirsMs;
    for (int run = 0; run < kRuns; ++run) {
        oursMs.push_back(MenuMs([&] { sink += OwnerDrawnMenu(entries, owner, ours); }));
        theirsMs.push_back(MenuMs([&] { sink += StyleMenu(entries, style, font, theirs); }));
    }
    if (const char* folder = std::getenv("KX_BENCH_SHOTS")) {
        ours.save(QString(folder) + "/chart_menu_owner_drawn.png");
        theirs.save(QString(folder) + "/chart_menu_common_style.png");
    }
    std::sort(oursMs.begin(), oursMs.end());
    std::sort(theirsMs.begin(), theirsMs.end());
    const double a = oursMs[kRuns / 2];
    const double b = theirsMs[kRuns / 2];
    std::printf(
        "chart menu, %d items: owner-drawn %.3f ms, Fusion (QCommonStyle) %.3f ms, ratio %.2f "
        "(goal <= 1.5) [%lld]\n",
        kItems, a, b, a / b, static_cast<long long>(sink % 7));
    return 0;
}
