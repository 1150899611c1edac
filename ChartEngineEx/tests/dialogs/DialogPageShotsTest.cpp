// Pictures of every settings page and dialog in the light and the dark palette: each is shown
// with the event loop running and grabbed; with KX_CONTROL_SHOTS set the pictures are saved as
// chart_page_<name>_<theme>.png for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <cstdlib>
#include <memory>

#include "ChartDialogCatalog.h"
#include "ChartEngineEx/dialogs/ChoiceParameterPages.h"
#include "ChartEngineEx/dialogs/DDrawObjectPropPage.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralAttPage.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralPage.h"
#include "ChartEngineEx/dialogs/DerivedChartDialogs.h"
#include "ChartEngineEx/dialogs/GannPage.h"
#include "ChartEngineEx/dialogs/IndicatorPanePages.h"
#include "ChartEngineEx/dialogs/TrendPages.h"
#include "ChartEngineEx/dialogs/VolumeDialogs.h"
#include "DialogPagesTestSupport.h"
#include "kxtest/ThemePalettes.h"

namespace {

// Renders each settings page and plain dialog once per theme and fails if a picture comes out
// empty or in one flat colour. Pages go through ShotOfSheet, which wraps them in a property sheet,
// and dialogs through ShotOfDialog; both set the theme's palette before showing and hand the
// visible window to Save. Nothing is compared with stored pictures, so the look itself is judged
// by a person from the saved files. The last test goes further and checks the actual ground colour
// of the trend page's date fields.
const kxtest::TestTheme kThemes[] = {kxtest::kLightTheme, kxtest::kDarkTheme};

// Grabs the widget and checks the picture before saving it. The ASSERT leaves only this function,
// so after a null image the caller carries on with its next picture.
void Save(QWidget& widget, const std::string& name, const kxtest::TestTheme& theme) {
    const QImage image = widget.grab().toImage();
    ASSERT_FALSE(image.isNull()) << name;
    bool varied = false;
    const QRgb first = image.pixel(0, 0);
    // Both loops stop at the first pixel that differs from the top left corner, so only a blank
    // picture is scanned in full.
    for (int32_t y = 0; y < image.height() && !varied; ++y)
        for (int32_t x = 0; x < image.width() && !varied; ++x)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name;
    // Without the variable the checks still run and no file is written. QImage::save does not
    // create folders, so the named one has to exist.
    if (const char* folder = std::getenv("KX_CONTROL_SHOTS"))
        image.save(QString::fromStdString(std::string(folder) + "/chart_page_" + name + "_" +
                                          theme.name + ".png"));
}

// The sheet is local and takes the page by reference, so the caller's page must outlive this call,
// and a page is used for one picture only.
void ShotOfSheet(platform::ui::PropertyPage& page, const std::string& name,
                 const kxtest::TestTheme& theme) {
    platform::ui::PropertySheet sheet("指標設定");
    sheet.setPalette(kxtest::ThemePalette(theme));
    sheet.addPage(page);
    pages_test::RunSheet(
        sheet, [&](platform::ui::PropertySheet& shown) { Save(shown, name, theme); }, false);
}

// Shows the dialog through a scripted modal run and ends it with the Cancel code as soon as the
// picture is taken, without clicking a button.
void ShotOfDialog(platform::ui::TemplateDialog& dialog, const std::string& name,
                  const kxtest::TestTheme& theme) {
    dialog.setPalette(kxtest::ThemePalette(theme));
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner scoped(runner);
    runner.then([&](QDialog& shown) {
        shown.show();
        kxtest::PumpUntil([&] { return shown.isVisible(); });
        Save(shown, name, theme);
        return platform::ui::kIdCancelButton;
    });
    dialog.runModal();
}

// Takes the catalogue's sample record and turns the zone fill on, so that pages showing base lines
// are pictured with that option set.
DJIPYOPROP Indicator(int32_t params, int32_t lines) {
    DJIPYOPROP record = charttest::SampleIndicator(params, lines);
    record.m_LineProps.m_BaseLine.m_nZoneFill = 1;
    return record;
}

TEST(DialogPageShots, EveryPageAndDialogInBothThemes) {
    kxtest::TestApp();
    for (const kxtest::TestTheme& theme : kThemes) {
        // The names passed on do not contain the theme, so this trace is what tells a light
        // failure from a dark one.
        SCOPED_TRACE(theme.name);
        {
            // Each page lives in its own block and is built anew for each theme, so no state or
            // palette passes from one picture to the next.
            chartpages::DJipyoGeneral page;
            page.m_nJipyoKind = 31;
            page.m_JipyoProp = Indicator(4, 4);
            page.m_JipyoProp.m_Param.m_nValue = {9, 26, 52, 0, 0, 0};
            ShotOfSheet(page, "parameters_cloud", theme);
        }
        {
            chartpages::DJipyoGeneral page;
            page.m_nJipyoKind = 2;
            page.m_bMA = true;
            // With m_bMA set the sample goes into the first entry of m_MAJipyoProp and m_JipyoProp
            // is left at its defaults; the volume averages further down use the second entry with
            // m_bVMA.
            page.m_MAJipyoProp[0] = Indicator(5, 5);
            ShotOfSheet(page, "parameters_moving_average", theme);
        }
        {
            chartpages::DJipyoGeneralAtt page;
            page.m_nJipyoKind = 28;
            page.m_JipyoProp = Indicator(3, 3);
            ShotOfSheet(page, "lines", theme);
        }
        {
            chartpages::DJipyoGeneralAtt page;
            page.m_nJipyoKind = 1;
            page.m_bVMA = true;
            page.m_MAJipyoProp[1] = Indicator(5, 5);
            ShotOfSheet(page, "lines_volume_averages", theme);
        }
        {
            chartpages::DDrawObjectProp page;
            page.m_nChartStyle = 1;
            ShotOfSheet(page, "series_style", theme);
        }
        {
            chartpages::DDrawObjectAux page;
            page.m_nReverse = 1;
            page.m_nRangeBasis = 1;
            ShotOfSheet(page, "further_options", theme);
        }
        {
            chartpages::DJipyoBase page;
            page.m_JipyoProp = Indicator(2, 2);
            ShotOfSheet(page, "base_lines", theme);
        }
        {
            chartpages::DJipyoYAxis page;
            page.m_JipyoProp.m_Param.m_nFixFlag = 1;
            ShotOfSheet(page, "y_axis", theme);
        }
        {
            chartpages::DJipyoProp page;
            ShotOfSheet(page, "line", theme);
        }
        {
            chartpages::DOscLineDlg page("MACD");
            ShotOfSheet(page, "oscillator", theme);
        }
        {
            chartpages::DGannProp page;
            // 0x1F0 sets bits 4 to 8 and leaves the four lowest clear, so the picture shows a mix
            // of chosen and unchosen angles.
            page.m_nAngleMask = 0x1F0;
            page.m_nUnitScale = 100;
            page.m_nPriceUnit = 250;
            page.m_nDecimals = 2;
            ShotOfSheet(page, "gann", theme);
        }
        {
            chartpages::DJipyoFibonacci page;
            ShotOfSheet(page, "fibonacci", theme);
        }
        {
            chartpages::DJipyoAutoTrend page;
            page.m_JipyoProp.m_Param.m_nValue = {0, 20, 1, 0, 0, 0};
            ShotOfSheet(page, "auto_trend", theme);
        }
        {
            chartpages::DTrendInfoDlg page;
            page.m_TrendInfo.kind = trendkind::kFourDivision;
            page.m_TrendInfo.valueMultiplier = 1000;
            page.m_TrendInfo.valueFormat = 3;
            // This kind is given two points only: the third date is empty and its price is -1. The
            // pitchfork below fills all three.
            page.m_TrendInfo.dateTime = {"20261211000000", "20261215000000", ""};
            page.m_TrendInfo.price = {1201, 1350, -1};
            ShotOfSheet(page, "trend_info", theme);
        }
        {
            chartpages::DTrendInfoDlg page;
            page.m_TrendInfo.kind = trendkind::kPitchfork;
            page.m_TrendInfo.valueMultiplier = 1;
            page.m_TrendInfo.valueFormat = 0;
            page.m_TrendInfo.dateTime = {"20261211000000", "20261215000000", "20261213000000"};
            page.m_TrendInfo.price = {1201, 1350, 1290};
            ShotOfSheet(page, "trend_info_pitchfork", theme);
        }
        {
            chartpages::DTrendStyle page;
            page.m_TrendInfo.kind = trendkind::kTrendLine;
            page.m_Attr.width = 2;
            ShotOfSheet(page, "trend_style", theme);
        }
        // The list is made afresh for each theme, and the temporary vector owns the dialogs until
        // the loop ends. A dialog added to the catalogue is pictured here with no change to this
        // test.
        for (const auto& [name, dialog] : charttest::PlainChartDialogs())
            ShotOfDialog(*dialog, name, theme);
    }
}

// The trend information page's date fields lie on the theme's field ground whether their spins
// are live (the field made live although read-only) or the kind turns them off. Guards against
// a live date drawn on a fixed white ground in the dark theme.
TEST(DialogPageShots, TrendDatesLieOnTheThemesFieldGround) {
    namespace ti = chartpages::trend_ids;
    kxtest::TestApp();
    for (const kxtest::TestTheme& theme : kThemes) {
        for (const int32_t kind :
             {trendkind::kFourDivision, trendkind::kPitchfork, trendkind::kHorizontal}) {
            // The field number alone would not identify a failure, since the same three fields are
            // checked for each theme and kind.
            SCOPED_TRACE(std::string(theme.name) + " kind " + std::to_string(kind));
            chartpages::DTrendInfoDlg page;
            page.m_TrendInfo.kind = kind;
            page.m_TrendInfo.valueMultiplier = 1;
            // All three points are filled for each kind, so the kind is the only thing that varies
            // between the runs of one theme.
            page.m_TrendInfo.dateTime = {"20261211000000", "20261215000000", "20261213000000"};
            page.m_TrendInfo.price = {1201, 1350, 1290};
            platform::ui::PropertySheet sheet("指標設定");
            sheet.setPalette(kxtest::ThemePalette(theme));
            sheet.addPage(page);
            pages_test::RunSheet(
                sheet,
                [&](platform::ui::PropertySheet& shown) {
                    const QImage image = shown.grab().toImage();
                    for (int32_t p = 0; p < 3; ++p) {
                        QWidget* date = pages_test::ControlOf(page, ti::kDateEdit[p]);
                        // The point is five pixels in from the right edge at half height, meant to
                        // hit bare ground and not the date's text. It is mapped to the sheet
                        // because the grabbed image covers the whole sheet.
                        const QPoint at =
                            date->mapTo(&shown, QPoint(date->width() - 5, date->height() / 2));
                        // The colour must equal the theme's base exactly, for fields that are
                        // switched off as well, and the message says which state the failing field
                        // was in.
                        EXPECT_EQ(theme.base, image.pixelColor(at))
                            << "date " << p << (date->isEnabled() ? " live" : " off");
                    }
                },
                false);
        }
    }
}

}  // namespace
