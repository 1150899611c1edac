/*
 * Draws the control into a context that records its calls, sends it window messages, and shows it
 * in a form with buttons on it. The drawing tests set up a control, pass it through DrawStatic and
 * compare the recorded boxes and texts with sizes worked out by hand. The panel tests place
 * sibling buttons and check stacking, paint counts and pixels. The theme manager is shared between
 * tests, so a test that switches the theme has to switch it back.
 */
#include "KXCommonLib/controls/CKXStatic.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWindow>

#include "ControlsTestSupport.h"
#include "KXCommonLib/controls/CCtrlManager.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "kxtest/PaintCounter.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

// Boxes and texts are kept in separate lists, so a test can count each kind but cannot see whether
// a box came before a text.
struct Drawn {
    std::vector<RectangleCall> boxes;
    std::vector<TextCall> texts;
};

// The fixed measurer keeps the expected positions independent of the fonts installed on the
// machine. The context covers the same rectangle that the control is asked to fill.
Drawn DrawStatic(CKXStatic& s, const Rect& rect) {
    RecordingContext dc(rect, FixedMeasure());
    s.Draw(dc, rect);
    return {dc.callsOf<RectangleCall>(), dc.callsOf<TextCall>()};
}

TEST(CKXStatic, ColoursBorderAndText) {
    ShippedThemes(0);
    CKXStatic s;
    // The arguments are the text, background and border colours. With a border of 0, the pen and
    // the brush below are expected to have the same colour.
    s.SetColor(Rgb(1, 2, 3), Rgb(40, 50, 60), 0);
    EXPECT_EQ(Rgb(40, 50, 60), s.borderColor()) << "border 0 is the background";
    s.SetWindowText("USD/JPY");
    const Drawn d = DrawStatic(s, {0, 0, 120, 20});
    ASSERT_EQ(1u, d.boxes.size());
    EXPECT_EQ((Rect{0, 0, 120, 20}), d.boxes[0].rect);
    EXPECT_EQ(Rgb(40, 50, 60), d.boxes[0].pen.color);
    EXPECT_EQ(Rgb(40, 50, 60), d.boxes[0].brush.color);
    ASSERT_EQ(1u, d.texts.size());
    EXPECT_EQ(Rgb(1, 2, 3), d.texts[0].textColor);
    // Across, 0 + 1 + 4 = 5 and 120 - 1 - 4 = 115. Down, only the 1 pixel counts, giving 1 and 19,
    // because the margin applies to the sides alone.
    EXPECT_EQ((Rect{5, 1, 115, 19}), d.texts[0].rect) << "1 pixel in, then the 4-pixel margin";
    EXPECT_TRUE(HasFlag(d.texts[0].format, TextFormat::VCenter));

    // A transparent control leaves out the whole box, border included.
    s.SetTransparent(true);
    EXPECT_TRUE(DrawStatic(s, {0, 0, 120, 20}).boxes.empty());
}

TEST(CKXStatic, MultiLineTextStartsTwoPixelsInFromTheTop) {
    CKXStatic s;
    s.SetWindowText("line one\nline two");
    const Drawn d = DrawStatic(s, {0, 0, 120, 40});
    ASSERT_EQ(1u, d.texts.size());
    EXPECT_FALSE(HasFlag(d.texts[0].format, TextFormat::VCenter));
    EXPECT_FALSE(HasFlag(d.texts[0].format, TextFormat::SingleLine));
    // The top is the 1-pixel inset plus 2. The first line's origin is also 3, so the lines start
    // at the top of the rectangle and are not centred in its 40 pixels.
    EXPECT_EQ(3, d.texts[0].rect.top);
    ASSERT_EQ(2u, d.texts[0].lines.size());
    EXPECT_EQ(3, d.texts[0].lines[0].origin.y);
}

TEST(CKXStatic, RightAlignedSuffixOverprintsTheEndingAndKeepsItsTheme) {
    CThemeManager* themes = ShippedThemes(0);
    CKXStatic s(nullptr, CKXStatic::kAlignRight);
    s.SetColorIndex(16, 17);
    s.SetPostFix("円", 24);
    // Taken for theme 0, the theme in force when SetPostFix was called, since the suffix must keep
    // that colour after the switch.
    const ColorRef suffixColour = themes->GetColor(24, 0);
    s.SetWindowText("1,000円");
    // a theme change recolours the text, not the suffix
    themes->ChangeTheme(1);
    const CColorInfo entry{1, 1, 16, 17, -1, -1, -1};
    // wParam points to the entry with colour indexes 16 and 17, and lParam is the new theme, 1.
    // The entry is a local that outlives the call.
    SendToWidget(&s, kThemeChangeMessage, reinterpret_cast<platform::WParam>(&entry), 1);
    const Drawn d = DrawStatic(s, {0, 0, 100, 20});
    // Switched back before the first ASSERT, because a failing ASSERT leaves the test at once and
    // later tests would then run in theme 1. The checks below therefore name theme 1 themselves.
    themes->ChangeTheme(0);
    ASSERT_EQ(2u, d.texts.size());
    EXPECT_EQ(themes->GetColor(16, 1), d.texts[0].textColor);
    EXPECT_EQ("円", d.texts[1].text);
    EXPECT_EQ(suffixColour, d.texts[1].textColor);
    ASSERT_EQ(1u, d.texts[1].lines.size());
    const TextLine& text = d.texts[0].lines[0];
    const TextLine& suffix = d.texts[1].lines[0];
    EXPECT_EQ(text.origin.x + text.width, suffix.origin.x + suffix.width)
        << "the suffix covers the text's last characters";
}

TEST(CKXStatic, FullTextTooltipOnlyWhenCutAndADestroyedFontIsForgotten) {
    CKXStatic s;
    s.SetWindowText("a long label that cannot fit");
    // At 6 pixels a character the 28 characters need 168 pixels, but only 50 of the 60 remain
    // between the insets. The word "fits" needs 24, so it gets no tooltip.
    s.EnableFullTextTooltip(1);
    DrawStatic(s, {0, 0, 60, 20});
    EXPECT_EQ(QString("a long label that cannot fit"), s.toolTip());
    s.SetWindowText("fits");
    s.EnableFullTextTooltip(1);
    DrawStatic(s, {0, 0, 60, 20});
    EXPECT_TRUE(s.toolTip().isEmpty());

    auto font = std::make_unique<Font>(LogicalFont::fromPoints("MS UI Gothic", 12));
    // The control receives only a handle and the test keeps the font, so the font can be destroyed
    // while the control still refers to it.
    SendToWidget(&s, kSetFontMessage, font->handle(), SetFontLParam(false, 0));
    EXPECT_EQ(font->logical(), DrawStatic(s, {0, 0, 60, 20}).texts[0].font);
    font.reset();
    // With the font gone, drawing falls back to the default GUI font, and the get-font message
    // answers 0 instead of the old handle.
    EXPECT_EQ(DefaultGuiFont(), DrawStatic(s, {0, 0, 60, 20}).texts[0].font);
    EXPECT_EQ(0, SendToWidget(&s, kGetFontMessage, 0, 0));
}

TEST(CKXStatic, PanelRepaintsOnlySiblingsWhollyInsideIt) {
    QWidget form;
    form.resize(300, 200);
    auto* panel = new CKXStatic(&form);
    MoveWindowTo(panel, {10, 10, 200, 100});
    auto* inside = new QPushButton(&form);
    MoveWindowTo(inside, {20, 20, 80, 40});
    auto* touching = new QPushButton(&form);
    // The right and bottom edges, 200 and 100, coincide with the panel's, which still counts as
    // inside.
    MoveWindowTo(touching, {150, 60, 200, 100});
    auto* overlapping = new QPushButton(&form);
    // The right edge, 240, lies beyond the panel's 200, so this button is left out.
    MoveWindowTo(overlapping, {180, 20, 240, 40});
    // The vectors are compared in order, so the siblings must come back in the order they were
    // made.
    const std::vector<QWidget*> expected{inside, touching};
    EXPECT_EQ(expected, panel->SiblingsInside());
}

// The add-in's build: a theme message leaves its colours, and a control made before it stays
// under it, where the framework's build goes under the control.
TEST(CKXStatic, TheAddInBuildTakesNoThemeMessageAndLeavesTheStackingAlone) {
    ShippedThemes(0);
    const CColorInfo entry{1, 1, 16, 17, -1, -1, -1};
    for (const CKXStatic::Build build : {CKXStatic::Build::Framework, CKXStatic::Build::AddIn}) {
        const bool addIn = build == CKXStatic::Build::AddIn;
        SCOPED_TRACE(addIn ? "add-in" : "framework");
        QWidget form;
        form.resize(300, 200);
        // Made before the panel, so Qt's default stacking puts the panel over it unless the panel
        // lowers itself.
        auto* inside = new QPushButton("OK", &form);
        auto* panel = new CKXStatic(&form, CKXStatic::kAlignLeft, build);
        MoveWindowTo(inside, {20, 20, 80, 40});
        MoveWindowTo(panel, {10, 10, 200, 100});
        EXPECT_EQ(Rgb(85, 85, 85), panel->backgroundColor()) << "never coloured: dark grey";
        EXPECT_EQ(Rgb(85, 85, 85), panel->borderColor());
        EXPECT_EQ(kNoColor, panel->textColor()) << "the system's text colour";
        SendToWidget(panel, kThemeChangeMessage, reinterpret_cast<platform::WParam>(&entry), 0);
        if (addIn) {
            EXPECT_EQ(Rgb(85, 85, 85), panel->backgroundColor());
            EXPECT_EQ(kNoColor, panel->textColor());
        } else {
            // The test gave this panel no colour index. Its background is now colour 17 of theme
            // 0, the index carried by the message's entry.
            EXPECT_EQ(ShippedThemes(0)->GetColor(17, 0), panel->backgroundColor());
        }
        form.show();
        const std::vector<QWidget*> stack = ChildWindows(&form);  // bottom to top
        ASSERT_EQ(2u, stack.size());
        // The cast gives both branches of the conditional a common type, as neither a button
        // pointer nor a panel pointer converts to the other.
        EXPECT_EQ(addIn ? static_cast<QWidget*>(inside) : panel, stack.front());
    }
}

using kxtest::PaintCounter;

// Guards a panel that repainted for ever: each of its paints asked the controls on it to
// repaint, and each of their repaints painted the panel beneath them again.
TEST(CKXStatic, APanelWithControlsOnItPaintsOnlyWhenSomethingChanges) {
    ShippedThemes(0);
    // Both creation orders are tried, because the order decides how the siblings are stacked at
    // first.
    for (const bool panelFirst : {true, false}) {
        SCOPED_TRACE(panelFirst ? "panel made first" : "controls made first");
        QWidget form;
        form.resize(300, 200);
        CKXStatic* panel = nullptr;
        QPushButton* inside = nullptr;
        if (panelFirst)
            panel = new CKXStatic(&form);
        inside = new QPushButton("OK", &form);
        auto* edge = new QPushButton("Edge", &form);
        if (!panelFirst)
            panel = new CKXStatic(&form);
        MoveWindowTo(panel, {10, 10, 200, 100});
        MoveWindowTo(inside, {20, 20, 80, 40});
        MoveWindowTo(edge, {180, 60, 240, 90});  // over the panel's right edge
        // A plain blue background lets the pixel checks at the end tell the panel from the
        // buttons.
        panel->SetColor(Rgb(0, 0, 0), Rgb(0, 0, 255));
        panel->SetWindowText("panel");
        // The counters are attached before the form is shown, so the first paints count too.
        PaintCounter panelPaints(panel);
        PaintCounter buttonPaints(inside);
        form.show();
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return form.windowHandle() && form.windowHandle()->isExposed(); }));
        // The condition is never true, so this just runs the event loop for the full 300 ms and
        // lets the paints caused by showing the form finish.
        kxtest::PumpUntil([] { return false; }, 300);
        const int settled = panelPaints.paints;
        EXPECT_GE(settled, 1);
        EXPECT_LE(settled, 4) << "shown once, not over and over";
        EXPECT_LE(buttonPaints.paints, 4);
        kxtest::PumpUntil([] { return false; }, 300);
        EXPECT_EQ(settled, panelPaints.paints) << "nothing changed, so nothing is painted";

        // A change repaints the panel once, and the controls on it stay drawn over it.
        panel->SetWindowText("changed");
        ASSERT_TRUE(kxtest::PumpUntil([&] { return panelPaints.paints > settled; }));
        // Waiting on after the first new paint gives a repeating repaint time to show up in the
        // count.
        kxtest::PumpUntil([] { return false; }, 200);
        EXPECT_LE(panelPaints.paints, settled + 2);
        // Grabbing renders the widgets again, so it comes after the paint counts have been
        // checked.
        const QImage shot = form.grab().toImage();
        SaveShot(form, std::string("static-panel-") + (panelFirst ? "first" : "last"));
        const QRgb blue = qRgb(0, 0, 255);
        // (150, 30) lies on the panel clear of both buttons, (50, 30) is the centre of the inner
        // button, and (190, 75) is where the edge button covers the panel's last 20 pixels.
        EXPECT_EQ(blue, shot.pixel(150, 30)) << "the panel";
        EXPECT_NE(blue, shot.pixel(50, 30)) << "the button on the panel is drawn over it";
        EXPECT_NE(blue, shot.pixel(190, 75)) << "and so is the one over its edge";
    }
}

}  // namespace
