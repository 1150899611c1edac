// Every control of the library on one form in each theme, as a screen puts them together: labels
// and values, order buttons, the bid and ask buttons in each direction, radio and check boxes,
// the masked price edit, both tab strips and the HTML view. With KX_CONTROL_SHOTS naming a
// folder, each control and the whole form are written there as PNG files to look at.

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXCommonLib/controls/CCtrlManager.h"
#include "KXCommonLib/controls/CHtmlCtrl.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/theme/FontManager.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

// Perceived lightness of a colour, 0..255.
int32_t Luma(QRgb c) {
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// The largest lightness difference between any pixel of the area and its most common colour: how
// far the drawn content (text, glyphs) stands out from its background.
int32_t ContentContrast(const QImage& image) {
    std::map<QRgb, int32_t> counts;
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb common = 0;
    int32_t most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most)
            std::tie(common, most) = std::tie(colour, count);
    int32_t contrast = 0;
    for (const auto& [colour, count] : counts)
        contrast = std::max(contrast, std::abs(Luma(colour) - Luma(common)));
    return contrast;
}

// A three-times enlarged copy, pixels kept sharp, for looking at borders and baselines.
void SaveZoomed(const QImage& image, const std::string& name) {
    const char* folder = std::getenv("KX_CONTROL_SHOTS");
    if (!folder)
        return;
    image.scaled(image.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(QString::fromStdString(std::string(folder) + "/zoom_" + name + ".png"));
}

struct Gallery {
    explicit Gallery(int32_t theme) : theme(theme) {
        ShippedThemes(theme);
        const Font* font = FontManager()->GetFontObject();
        form.resize(560, 420);
        form.setAutoFillBackground(true);
        QPalette palette = form.palette();
        const ColorRef back = ThemeManager()->GetColor(11);
        palette.setColor(QPalette::Window, QColor(RedOf(back), GreenOf(back), BlueOf(back)));
        form.setPalette(palette);

        auto place = [&](QWidget* w, Rect r, const std::string& name) {
            MoveWindowTo(w, r);
            if (font)
                SendToWidget(w, kSetFontMessage, font->handle(), SetFontLParam(false, 2));
            shots.push_back({w, name});
        };

        auto* label = new CKXStatic(&form);
        label->SetColorIndex(29, 18, 19);
        label->SetWindowText("通貨ペア");
        place(label, {10, 10, 110, 32}, "static_label");
        auto* value = new CKXStatic(&form, CKXStatic::kAlignRight);
        value->SetColorIndex(16, 17, 20);
        value->SetWindowText("1,000 通貨");
        value->SetPostFix("通貨", 29);
        place(value, {114, 10, 254, 32}, "static_value_suffix");
        auto* multi = new CKXStatic(&form);
        multi->SetColorIndex(16, 17, 20);
        multi->SetWindowText("注文は約定後に\n取り消せません");
        place(multi, {258, 10, 420, 52}, "static_multiline");

        auto* order = new CKXButton(&form);
        order->SetImageFile(100, 101, 102, -1);
        order->SetColorIndex(21, 11);
        order->SetWindowText("注文");
        place(order, {10, 60, 110, 86}, "button_caption");

        const char* names[] = {"price_up", "price_unchanged", "price_down"};
        const char* prices[][2] = {
            {"112.345", "112.351"}, {"112.351", "112.351"}, {"112.351", "112.340"}};
        for (int32_t i = 0; i < 3; ++i) {
            auto* price = new CKXButton(&form);
            price->SetRealImageFile(131, 132, 133);
            price->SetColorIndex(25, 11);
            price->SetRealEffectType(3);
            price->SetButtonDrawCurrency("USD/JPY");
            place(price, {10 + i * 150, 96, 150 + i * 150, 150}, names[i]);
            price->SetBidAsk(prices[i][0]);
            price->SetBidAsk(prices[i][1]);
        }

        for (int32_t i = 0; i < 2; ++i) {
            auto* radio = new CKXRadioButton(&form);
            radio->SetColorIndex(29, 11);
            radio->SetWindowText(i == 0 ? "売" : "買");
            radio->SetGroupStart(i == 0);
            radio->SetCheck(i == 0 ? 1 : 0);
            place(radio, {10 + i * 70, 160, 74 + i * 70, 180}, i == 0 ? "radio_on" : "radio_off");
        }
        auto* check = new CKXCheckButton(&form);
        check->SetColorIndex(29, 11);
        check->SetWindowText("確認画面を表示");
        check->SetCheck(1);
        place(check, {160, 160, 300, 180}, "check");

        auto* edit = new CKXMaskedEdit(&form);
        edit->setText("112.345");
        place(edit, {310, 158, 420, 182}, "masked_edit");

        auto* bar = new CKXTabCtrl();
        bar->SetTabAreaColorIndex(87);
        bar->SetCenterLabels(true);
        bar->Create(CKXTabCtrl::STYLE_3D_SCROLLED, {10, 196, 550, 217}, &form, 1059,
                    CKXBaseTabCtrl::LOCATION_TOP);
        bar->ChangeTheme(-1);
        bar->EnableActiveTabCloseButton(true);
        bar->SetTabMinWidth(92);
        for (const char* title :
             {"レート一覧", "新規注文", "ポジション照会", "チャート", "約定履歴", "ニュース"})
            bar->AddTab(nullptr, title);
        bar->SetActiveTabOnly(1);
        place(bar, {10, 196, 550, 217}, "tabs_screen_bar");

        auto* strip = new CKXTabCtrl();
        strip->SetCenterLabels(true);
        strip->Create(CKXTabCtrl::STYLE_3D, {10, 226, 450, 276}, &form, 8022,
                      CKXBaseTabCtrl::LOCATION_TOP);
        strip->ChangeTheme(-1);
        for (const char* type : {"成行", "指値", "逆指値", "IFD", "OCO"})
            strip->AddTab(nullptr, type);
        strip->SetEnableTab(4, false);
        place(strip, {10, 226, 450, 276}, "tabs_order_type");

        auto* html = new CHtmlCtrl(&form);
        html->SetHTML(
            "<h3>お知らせ</h3><p>メンテナンスのお知らせ: <a "
            "href=\"https://example.com/\">詳細</a></p>");
        place(html, {10, 286, 450, 410}, "html_view");
        form.show();
    }
    int32_t theme;
    QWidget form;
    struct Shot {
        QWidget* widget;
        std::string name;
    };
    std::vector<Shot> shots;
};

// In both themes every control's content stands out from its own background: a fault in a
// theme colour or a control that paints nothing shows up as a flat picture.
TEST(ControlsGallery, EveryControlShowsItsContentInBothThemes) {
    for (int32_t theme : {0, 1}) {
        Gallery g(theme);
        const std::string suffix = theme == 0 ? "_black" : "_silver";
        for (const Gallery::Shot& shot : g.shots) {
            const QImage image = shot.widget->grab().toImage();
            EXPECT_GE(ContentContrast(image), 80) << shot.name << suffix;
            SaveShot(*shot.widget, shot.name + suffix);
            SaveZoomed(image, shot.name + suffix);
        }
        SaveShot(g.form, "form" + suffix);
    }
}

}  // namespace
