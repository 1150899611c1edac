// A confirmation built with the kit: the label/value table with two of its rows hidden by the
// case, the two buttons below in the dialog look. The hidden rows' band leaves the form: the
// buttons move up, the table holds only its shown rows and the form is that much shorter, in
// both themes. Its table drawn on a fixed surface (no scroll area) looks as on a scrolling one at
// every font size in both themes. With KX_KIT_PICTURES set to a folder the renderings are kept
// there as PNG files.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/FormBandCollapse.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/kit/LabelValueTable.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"

namespace kitconfirmationtest {

constexpr int kTableTop = 10;
constexpr int kRowHeight = 20;  // table rows at font rate 1; the first is one pixel taller
constexpr int kButtonTop = 190;

// The confirmation: a table designed for eight rows, the OK and back buttons under it.
class KitConfirmation : public CKXFormView {
public:
    explicit KitConfirmation(bool hideTrail, platform::grid::GridSurface surface =
                                                 platform::grid::GridSurface::Scrolling)
        : m_bHideTrail(hideTrail), m_surface(surface) {}

    bool CreateForm() {
        if (!Create(nullptr, platform::ui::Rect{0, 0, 360, 230}))
            return false;
        m_pGrid = new CKXGrid(this, GridEnvironment{}, m_surface);
        m_pGrid->setGeometry(10, kTableTop, 340, 8 * kRowHeight + 1);
        m_pOk = new CKXButton(this);
        m_pOk->SetWindowText("注文確定");
        m_pOk->setGeometry(80, kButtonTop, 90, 26);
        m_pBack = new CKXButton(this);
        m_pBack->SetWindowText("戻る");
        m_pBack->setGeometry(190, kButtonTop, 90, 26);
        for (QWidget* control : {static_cast<QWidget*>(m_pGrid), static_cast<QWidget*>(m_pOk),
                                 static_cast<QWidget*>(m_pBack)})
            control->show();
        return true;
    }

    void OnInitialUpdate() override {
        CKXFormView::OnInitialUpdate();
        for (CKXButton* button : {m_pOk, m_pBack})
            ApplyDialogButtonLook(*button);
        LabelValueTableBuilder table({110, 115, 115});
        table.Add({.label = "注文内容", .values = {}, .heading = true})
            .Add({.label = "商品", .values = {"USD/JPY"}})
            .Add({.label = "売買", .values = {"買"}})
            .Add({.label = "執行条件", .values = {"指値", "有効期限 当日"}})
            .AddUnless(m_bHideTrail, {.label = "トレール値幅", .values = {"0.500"}})
            .AddUnless(m_bHideTrail, {.label = "トリガ価格", .values = {"149.800"}})
            .Add({.label = "価格", .values = {"150.125"}, .valueAlign = 2})
            .Add({.label = "数量", .values = {"10"}, .valueAlign = 2});
        m_pGrid->Initialize(1, false, "");
        table.Build(m_pGrid->SetGridTableInfo(table.Rows(), table.Columns()));
        m_pGrid->ApplyGridTableInfo(false);
        const int tableBottom = kTableTop + static_cast<int>(table.Rows()) * kRowHeight + 1;
        CollapseFormBands(*this, {FormBand{tableBottom, table.HiddenRows() * kRowHeight}},
                          &m_colors);
        SetControlInfo(m_colors.data(), static_cast<int32_t>(m_colors.size()), nullptr, 0, nullptr,
                       0, false);
    }

    CKXGrid* m_pGrid = nullptr;
    CKXButton* m_pOk = nullptr;
    CKXButton* m_pBack = nullptr;

private:
    bool m_bHideTrail;
    platform::grid::GridSurface m_surface;
    std::vector<CColorInfo> m_colors;
};

QRgb Rgb(platform::ui::ColorRef c) {
    return qRgb(platform::ui::RedOf(c), platform::ui::GreenOf(c), platform::ui::BlueOf(c)) &
           0xFFFFFF;
}

TEST(KitConfirmation, HiddenRowsLeaveTheFormAndTheButtonsMoveUpInBothThemes) {
    kxtest::TestApp();
    platform::QtMessagePump pump;
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        for (const bool hide : {false, true}) {
            SCOPED_TRACE(hide ? "trail rows hidden" : "all rows");
            KitConfirmation form(hide);
            ASSERT_TRUE(form.CreateForm());
            form.OnInitialUpdate();
            form.ChangeTheme(theme);
            const int removed = hide ? 2 * kRowHeight : 0;
            EXPECT_EQ(230 - removed, form.GetDesignRect().height());
            EXPECT_EQ(230 - removed, form.height());
            EXPECT_EQ(kButtonTop - removed, form.m_pOk->y());
            EXPECT_EQ(kButtonTop - removed, form.m_pBack->y());
            EXPECT_EQ(8 * kRowHeight + 1 - removed, form.m_pGrid->height());

            const QImage image = form.grab().toImage();
            if (const char* folder = std::getenv("KX_KIT_PICTURES")) {
                image.save(QString::fromStdString(std::string(folder) + "/kit_confirmation_theme" +
                                                  std::to_string(theme) +
                                                  (hide ? "_hidden" : "_all") + ".png"));
            }
            // The table's last shown row reaches the table's shrunken bottom: its value cell
            // is drawn in the value background, not left empty.
            const int lastRowY = kTableTop + form.m_pGrid->height() - kRowHeight / 2;
            EXPECT_EQ(Rgb(ThemeManager()->GetColor(148, theme)),
                      image.pixel(10 + 110 + 60, lastRowY) & 0xFFFFFF);
        }
    }
}

// The form's table on a fixed surface: the same picture as on a scrolling one, at every font
// size in both themes, once the font and the theme have changed under it.
TEST(KitConfirmation, AFixedTableLooksAsAScrollingOneAtEveryFontSizeInBothThemes) {
    kxtest::TestApp();
    platform::QtMessagePump pump;
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    ASSERT_GT(FontManager()->GetCount(), 1);
    for (const int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        for (int font = 0; font < FontManager()->GetCount(); ++font) {
            const std::string name =
                "_font" + std::to_string(font) + "_theme" + std::to_string(theme);
            SCOPED_TRACE(name);
            FontManager()->ChangeFont(font);
            QImage pictures[2];
            for (const auto surface :
                 {platform::grid::GridSurface::Scrolling, platform::grid::GridSurface::Fixed}) {
                KitConfirmation form(true, surface);
                ASSERT_TRUE(form.CreateForm());
                form.OnInitialUpdate();
                form.ChangeFont(font, true);
                form.ChangeTheme(theme);
                ASSERT_EQ(surface, form.m_pGrid->surface());
                pictures[surface == platform::grid::GridSurface::Fixed] = form.grab().toImage();
            }
            if (const char* folder = std::getenv("KX_KIT_PICTURES"))
                pictures[1].save(QString::fromStdString(std::string(folder) +
                                                        "/kit_confirmation_fixed" + name + ".png"));
            EXPECT_FALSE(pictures[0].isNull());
            EXPECT_TRUE(pictures[0] == pictures[1]) << "the fixed table is drawn otherwise";
        }
    }
    FontManager()->ChangeFont(CKXFormView::kDesignFontEntry);
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace kitconfirmationtest
