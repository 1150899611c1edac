// The panel drawn offscreen in both themes with the shipped pictures: the rate buttons show the
// price as pictures and digits (not their captions) with the side's name beside the price, and
// the position panel its figures. With
// KX_CONTROL_SHOTS naming a folder the drawings are saved there for people to look at.

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "RatePanelFixture.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/RecordingContext.h"

namespace {

using namespace ratepaneltest;

// Counts the distinct pixel values inside the area. QRect's bottom and right are the last row and
// column within it, hence the inclusive loops. A flat fill gives 1, so a high count shows that a
// picture or smoothed text was drawn there.
int32_t Colours(const QImage& image, const QRect& area) {
    std::set<QRgb> seen;
    for (int32_t y = area.top(); y <= area.bottom(); ++y)
        for (int32_t x = area.left(); x <= area.right(); ++x)
            seen.insert(image.pixel(x, y));
    return static_cast<int32_t>(seen.size());
}

TEST_F(RatePanelTest, ThePanelDrawsItsPricesInBothThemes) {
    // Copied once, ahead of the theme loop: without an overwrite option a second copy onto the
    // same files would throw.
    std::filesystem::copy(std::string(KX_DIST_DIR) + "/Image", app_.file("Image"),
                          std::filesystem::copy_options::recursive);
    // The second argument picks the column of the position panel and the third is the quantity:
    // side "3" with 3 lots is what cell (2, 3) is checked for below.
    Place("USD/JPY", "3", 3);
    Place("USD/JPY", "1", 2);
    COrderQtyButtonInfo* presets = LoginInfoManager()->GetOrderQtyButtonInfo();
    presets->plusButtonUse = true;
    presets->plusButtonValues = {1, 5, 10, 50};
    for (int32_t theme : {0, 1}) {
        SCOPED_TRACE(theme);
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        Scr2006Form& panel = Open("USD/JPY");
        panel.ChangeTheme(theme);
        panel.SetOrderKind(0);
        panel.SetQuantityText("10");
        host_.resize(panel.size());
        // A rise on the bid side, as a notice brings it.
        QuickRateButton* bid = panel.RateButton(Scr2006Form::IDC_BID);
        // The checks follow Publish with no event loop turn between, so the notice must have
        // reached the button by the time Publish returns.
        const std::string raised = "150.500";
        PriceFeed().Publish(kxtest::NoticeMessage("price", {{"symbolCode", "USD/JPY"},
                                                            {"bidPrice", raised},
                                                            {"askPrice", "150.502"},
                                                            {"bidAmount", "5000000"},
                                                            {"askAmount", "4000000"}}));
        EXPECT_EQ(QuickRateButton::kKindPrice, bid->GetRealEffectType())
            << "the price picture did not load, the caption would show";
        EXPECT_EQ("50", bid->priceParts().big);
        // Each price button names its side in its outer top corner, above the price.
        for (const auto& [id, mark] :
             {std::pair{Scr2006Form::IDC_BID, "売"}, std::pair{Scr2006Form::IDC_ASK, "買"}}) {
            SCOPED_TRACE(mark);
            QuickRateButton* button = panel.RateButton(id);
            // The button is drawn a second time into a recorder, which keeps each text with its
            // rectangle and font, so positions can be compared without reading pixels.
            platform::ui::RecordingContext dc(platform::ui::ClientRectOf(button),
                                              platform::ui::QtMeasurerSource());
            button->Draw(dc);
            std::vector<platform::ui::TextCall> texts = dc.callsOf<platform::ui::TextCall>();
            // Finds the first text that matches exactly, or texts.end() when it was not drawn. The
            // result points into texts.
            const auto drawn = [&](const std::string& text) {
                return std::find_if(texts.begin(), texts.end(),
                                    [&](const auto& call) { return call.text == text; });
            };
            const auto side = drawn(mark);
            const auto digits = drawn(button->priceParts().big);
            // Both iterators are dereferenced below, so a missing text has to end the test here.
            ASSERT_NE(texts.end(), side);
            ASSERT_NE(texts.end(), digits);
            const int32_t middle = button->width() / 2;
            // Comparing two truth values tests both buttons with one line: for the bid the mark
            // must end left of the middle, for the ask it must not.
            EXPECT_EQ(id == Scr2006Form::IDC_BID, side->rect.right < middle);
            EXPECT_EQ(id == Scr2006Form::IDC_ASK, side->rect.left > middle);
            // The bottom of the digits less their font height is taken as their top edge. With a
            // bottom of 60 and a height of 30, the mark may reach down to 30 at most.
            EXPECT_LE(side->rect.bottom,
                      digits->rect.bottom -
                          platform::ui::ResolveFont(digits->font).measurer.metrics().height);
        }
        const QImage image = panel.grab().toImage();
        EXPECT_GT(Colours(image, bid->geometry()), 20);
        EXPECT_EQ("3", panel.GetPositionForm()->CellText(2, 3));
        // The three buttons lie over the table's last row.
        CPositionForm* positions = panel.GetPositionForm();
        // The widget's own rectangle, in its parent's coordinates like the buttons' geometry
        // below.
        const QRect grid = positions->Grid()->QWidget::geometry();
        for (int32_t id : {CPositionForm::IDC_CLOSE_SELL, CPositionForm::IDC_NETTING,
                           CPositionForm::IDC_CLOSE_BUY}) {
            const QRect button = positions->Button(id)->geometry();
            // Rows are taken as 20 pixels high, so with the grid's top at 0 the buttons must lie
            // between 120 and 142, the seventh row and 2 pixels of slack.
            EXPECT_GE(button.top(), grid.top() + 6 * 20) << id;
            EXPECT_LE(button.bottom(), grid.top() + 7 * 20 + 2) << id;
        }
        if (const char* folder = std::getenv("KX_CONTROL_SHOTS")) {
            image.save(QString::fromStdString(std::string(folder) + "/rate_panel_theme" +
                                              std::to_string(theme) + ".png"));
        }
        // Destroyed before the next panel is made, so the two never exist together. The references
        // and pointers taken from it above are dead from here on.
        panel_.reset();

        // The same pair on a panel hosted by the rate board: the rate area only.
        panel_ = std::make_unique<Scr2006Form>();
        ASSERT_TRUE(panel_->CreateForm(&host_));
        // Board hosting is switched on before OnInitialUpdate, the same order the plug-in test
        // uses.
        panel_->SetBoardHosted(1);
        panel_->OnInitialUpdate();
        panel_->ChangeTheme(theme);
        SelCodeCombo(panel_->GetCodeCombo(), "USD/JPY");
        panel_->OnSelchangeCodeCombo("USD/JPY");
        // No notice is published for this panel, so the test waits up to 10 seconds for a bid to
        // arrive before drawing.
        ASSERT_TRUE(kxtest::PumpUntil([&] { return !panel_->GetBid().empty(); }, 10000));
        const QImage hosted = panel_->grab().toImage();
        EXPECT_EQ(Scr2006Form::kHostedDesignHeight, hosted.height());
        EXPECT_GT(Colours(hosted, panel_->RateButton(Scr2006Form::IDC_ASK)->geometry()), 20);
        if (const char* folder = std::getenv("KX_CONTROL_SHOTS")) {
            hosted.save(QString::fromStdString(std::string(folder) + "/rate_panel_hosted_theme" +
                                               std::to_string(theme) + ".png"));
        }
        panel_.reset();
    }
}

}  // namespace
