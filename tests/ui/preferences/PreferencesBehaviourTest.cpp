// What the window does between opening and closing: enable rules, number
// entry, pickers, Defaults and the interface change it reports.

#include <QApplication>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <optional>
#include <set>

#include "ui/LayoutChecks.h"
#include "ui/preferences/PreferencesFixture.h"

namespace tolvane::test {
namespace {

// Selecting first makes the typed keys replace the current text, so they pass through the box's
// own input handling as a user's would.
void TypeInto(QAbstractSpinBox* spin, const QString& text) {
    spin->selectAll();
    QTest::keyClicks(spin, text);
}

TEST_F(PreferencesTest, BitsPerPixelNotOfferedLoadsAsNoSelectionAndStoresZero) {
    settings.output.jpgBpp = 16;
    settings.output.pngBpp = 24;
    Open();
    const int jpg = 9;
    // Area 9 of the Output page belongs to jpg, and 16 bits is not among its three choices.
    auto* jpgBox = Control<QComboBox>("Output", "Bits Per Pixel", jpg);
    EXPECT_EQ(jpgBox->currentIndex(), -1);
    EXPECT_EQ(jpgBox->count(), 3);  // Auto, 8, 24
    EXPECT_EQ(Control<QComboBox>("Output", "Bits Per Pixel", 15)->currentText(), "24");
    dialog->okButton()->click();
    // A value that is not offered loads as no selection and is stored as 0, while png's offered 24
    // is kept.
    EXPECT_EQ(settings.output.jpgBpp, 0);
    EXPECT_EQ(settings.output.pngBpp, 24);
}

struct TypedCase {
    const char* label;
    const char* typed;
    int spin;
    int track;
};

TEST_F(PreferencesTest, TypedNumbersAreBroughtIntoTheRange) {
    // The slider runs offset from the spin box by 100 for brightness and contrast (-25 shows as
    // 75) but not for threshold. Typed values outside the range clamp to its ends.
    const TypedCase cases[] = {
        {"Image Brightness", "150", 100, 200},
        {"Image Brightness", "-150", -100, 0},
        {"Image Contrast", "-25", -25, 75},
        {"Threshold Level", "300", 255, 255},
    };
    settings.adjustment.doImageThreshold = 1;
    Open();
    // The same rows are reused for every case, so the stored values at the end are the last ones
    // typed for each label.
    for (const TypedCase& c : cases) {
        auto* spin = Control<QSpinBox>("Adjustment", c.label, -1, 1);
        spin->setValue(0);
        TypeInto(spin, QString::fromLatin1(c.typed));
        EXPECT_EQ(spin->value(), c.spin) << c.label << " " << c.typed;
        EXPECT_EQ(spin->text(), QString::number(c.spin)) << c.label << " " << c.typed;
        EXPECT_EQ(Control<QSlider>("Adjustment", c.label)->value(), c.track) << c.label << " " << c.typed;
    }
    dialog->okButton()->click();
    EXPECT_EQ(settings.adjustment.imageBrightness, -100);
    EXPECT_EQ(settings.adjustment.imageContrast, -25);
    EXPECT_EQ(settings.adjustment.imageThreshold, 255);
}

TEST_F(PreferencesTest, TrackMovesTheSpinBoxWithTheOffset) {
    Open();
    Control<QSlider>("Adjustment", "Image Contrast")->setValue(30);
    // A contrast track value of 30 minus the offset of 100 gives -70.
    EXPECT_EQ(Control<QSpinBox>("Adjustment", "Image Contrast", -1, 1)->value(), -70);
    Control<QSlider>("Adjustment", "Image Gamma")->setValue(123);
    // The gamma track counts hundredths, so 123 shows as 1.23.
    EXPECT_EQ(Control<QDoubleSpinBox>("Adjustment", "Image Gamma", -1, 1)->text(), "1.23");
}

TEST_F(PreferencesTest, GammaIsTypedWithTwoDecimals) {
    struct Case {
        const char* typed;
        const char* shown;
        int track;
        float stored;
    };
    // Typing 0 rises to the minimum of 0.01, and the track always holds the gamma times 100.
    const Case cases[] = {{"2.5", "2.50", 250, 2.5f}, {"0", "0.01", 1, 0.01f}, {"9.99", "9.99", 999, 9.99f}};
    for (const Case& c : cases) {
        // A fresh window is opened for each case, since the previous one was closed with OK.
        Open();
        auto* spin = Control<QDoubleSpinBox>("Adjustment", "Image Gamma", -1, 1);
        TypeInto(spin, QString::fromLatin1(c.typed));
        QTest::keyClick(spin, Qt::Key_Enter);
        EXPECT_EQ(spin->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(Control<QSlider>("Adjustment", "Image Gamma")->value(), c.track) << c.typed;
        EXPECT_TRUE(dialog->isVisible() || dialog->result() == 0) << "Enter must not close the window";
        dialog->okButton()->click();
        EXPECT_EQ(settings.adjustment.imageGamma, c.stored) << c.typed;
        EXPECT_EQ(settings.adjustment.doImageColorCorrection, 1) << c.typed;
    }
}

struct GoverningCase {
    const char* page;
    const char* label;
    std::set<std::string_view> governed;
};

// Switching the governing control off disables exactly its rows.
TEST_F(PreferencesTest, SwitchesEnableExactlyTheirRows) {
    const GoverningCase cases[] = {
        {"Transform", "Image Rotation", {"Rotation Type", "Rotation Angle", "Background Color"}},
        {"Transform",
         "Image Resize",
         {"Image Width", "Image Height", "Keep Aspect Ratio", "Resize Type", "Resize Algorithm"}},
        {"Adjustment", "Image Threshold", {"Threshold Level"}},
        {"Adjustment", "Image Dither", {"Dither Algorithm"}},
    };
    settings.transform.doImageRotation = 1;
    settings.transform.doImageResize = 1;
    settings.adjustment.doImageThreshold = 1;
    settings.adjustment.doImageDither = 1;
    Open();
    const std::vector<PageSpec> pages = PreferencePages();
    for (const GoverningCase& c : cases) {
        auto* check = Control<QCheckBox>(c.page, c.label);
        // Transform is page 4 and Adjustment page 5 of `PreferencePages`.
        const PageSpec& page = pages[c.page == std::string_view("Transform") ? 4 : 5];
        for (bool on : {false, true}) {
            check->setChecked(on);
            for (const RowSpec& row : page.rows) {
                const bool expected = on || !c.governed.contains(row.label);
                RowControl& control = Row(c.page, row.label);
                EXPECT_EQ(control.label()->isEnabled(), expected) << c.label << " " << on << ": " << row.label;
                for (QWidget* widget : control.widgets()) {
                    EXPECT_EQ(widget->isEnabled(), expected) << c.label << " " << on << ": " << row.label;
                }
            }
        }
    }
}

TEST_F(PreferencesTest, LoadedSwitchesApplyTheirRulesAtOnce) {
    settings.advanced.fileTimestamp = 1;
    Open();
    EXPECT_FALSE(Control<QComboBox>("Transform", "Rotation Type")->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>("Transform", "Image Width")->isEnabled());
    EXPECT_FALSE(Control<QDateTimeEdit>("Advanced", "Custom Timestamp")->isEnabled());
    // Choice 2 of `File Timestamp` is the one that enables the custom date.
    Control<QComboBox>("Advanced", "File Timestamp")->setCurrentIndex(2);
    EXPECT_TRUE(Control<QDateTimeEdit>("Advanced", "Custom Timestamp")->isEnabled());
}

TEST_F(PreferencesTest, ChoicesShowTheirAreas) {
    settings.output.format = "png";
    Open();
    dialog->show();
    dialog->ShowPage(kOutputPage);
    // The Output page has 23 format areas, and only the one for the current format is visible:
    // area 15 for png, and area 9 after choosing format index 9.
    for (int i = 0; i < 23; ++i) EXPECT_EQ(dialog->Area(kOutputPage, i)->isVisible(), i == 15) << i;
    Control<QComboBox>("Output", "Output Format")->setCurrentIndex(9);
    for (int i = 0; i < 23; ++i) EXPECT_EQ(dialog->Area(kOutputPage, i)->isVisible(), i == 9) << i;

    dialog->ShowPage(6);
    EXPECT_FALSE(dialog->Area(6, 0)->isVisible());
    Control<QComboBox>("Frame", "Frame Type")->setCurrentIndex(1);
    EXPECT_TRUE(dialog->Area(6, 0)->isVisible());

    dialog->ShowPage(7);
    auto* type = Control<QComboBox>("Watermark", "Watermark Type");
    // Watermark type 1 shows area 0, type 2 shows area 1, and type 0 shows neither.
    for (int choice : {0, 1, 2}) {
        type->setCurrentIndex(choice);
        EXPECT_EQ(dialog->Area(7, 0)->isVisible(), choice == 1);
        EXPECT_EQ(dialog->Area(7, 1)->isVisible(), choice == 2);
    }
    // Scale only belongs to sizes the Size box does not offer.
    EXPECT_FALSE(Row("Watermark", "Scale", 1).label()->isVisible());
}

TEST_F(PreferencesTest, PageListShowsOnePageWithItsTitle) {
    Open();
    dialog->show();
    EXPECT_EQ(dialog->pageList()->topLevelItemCount(), 9);
    dialog->pageList()->setCurrentItem(dialog->pageList()->topLevelItem(5));
    EXPECT_EQ(dialog->CurrentPage(), 5);
    // Only the panel of the selected page is visible.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(dialog->PagePanel(i)->isVisible(), i == 5);
    EXPECT_EQ(dialog->windowTitle(), "Preferences...");
}

TEST_F(PreferencesTest, OpensAtTheRequestedPageOnce) {
    settings.output.format = "tiff";
    run.preferencesPage = kOutputPage;
    Open();  // the host for the window below
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* open = qobject_cast<PreferencesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->CurrentPage(), kOutputPage);
        // Area 19 of the Output page belongs to tiff.
        EXPECT_TRUE(open->Area(kOutputPage, 19)->isVisibleTo(open));
        checked = true;
        open->reject();
    });
    OpenPreferencesWindow(*host, nullptr);
    EXPECT_TRUE(checked);
    // The requested page is consumed by the opening and reset to 0.
    EXPECT_EQ(run.preferencesPage, 0);
}

TEST_F(PreferencesTest, AddedPaletteColourStaysAfterCancel) {
    Open();
    auto* fontColours = Control<QComboBox>("Watermark", "Font Color", 0);
    auto* add = Control<QPushButton>("Watermark", "Font Color", 0, 1);
    // The picker answers in queue order: a new colour, one already listed, then a cancel.
    pickers.colours = {QColor(0x1A, 0x2B, 0x3C), QColor(0xFF, 0x00, 0x00), std::nullopt};
    add->click();
    EXPECT_EQ(fontColours->currentText(), "Color #1A2B3C");
    add->click();  // already listed: only selected
    EXPECT_EQ(fontColours->currentText(), "Red");
    add->click();  // cancelled: nothing changes
    EXPECT_EQ(fontColours->currentText(), "Red");
    // Nine default entries plus the one added colour.
    EXPECT_EQ(fontColours->count(), 10);
    dialog->cancelButton()->click();
    // The added colour stays in the stored palette even though the window was cancelled, while the
    // selected font colour is unchanged.
    EXPECT_EQ(settings.watermark.fontColors, std::string(kDefaultColourList) + ",1A2B3C");
    EXPECT_EQ(settings.watermark.backColors, kDefaultColourList);
    EXPECT_EQ(settings.watermark.fontColor, "FFFFFF");
}

TEST_F(PreferencesTest, PaletteNamesColoursAndFallsBackToTheFirst) {
    settings.watermark.backColors = " ff8000 ,123abc";
    settings.watermark.backColor = "00FF00";
    Open();
    auto* box = Control<QComboBox>("Watermark", "Background Color", 0);
    // Palette entries are trimmed and upper-cased, named when known, and otherwise shown as "Color
    // #" plus hex digits.
    EXPECT_EQ(box->itemText(0), "Orange");
    EXPECT_EQ(box->itemText(1), "Color #123ABC");
    EXPECT_EQ(box->currentIndex(), 0);
    dialog->okButton()->click();
    // A stored colour that is not in the palette falls back to the first entry, which OK then
    // stores.
    EXPECT_EQ(settings.watermark.backColor, "FF8000");
}

TEST_F(PreferencesTest, ColourRowsShowPickedColourAndStoreDigits) {
    settings.transform.doImageRotation = 1;
    settings.transform.imageRotationBackColor = "abc";  // not six digits: black
    Open();
    auto* digits = Control<QLineEdit>("Transform", "Background Color", -1, 1);
    // A stored value that is not six hex digits shows as 000000.
    EXPECT_EQ(digits->text(), "000000");
    pickers.colours = {std::nullopt, QColor(0x0a, 0xb0, 0xc5)};
    Control<QPushButton>("Transform", "Background Color")->click();
    EXPECT_EQ(digits->text(), "000000");
    Control<QPushButton>("Transform", "Background Color")->click();
    // A cancelled pick leaves the digits alone, and a picked colour is shown and stored as
    // upper-case hex.
    EXPECT_EQ(digits->text(), "0AB0C5");
    dialog->okButton()->click();
    EXPECT_EQ(settings.transform.imageRotationBackColor, "0AB0C5");
}

TEST_F(PreferencesTest, PickedFontJoinsTheListWithSizeAndStyle) {
    Open();
    pickers.fonts = {FontChoice{"Deja,Vu", 22, true, true, false, false},
                     FontChoice{"Tahoma", 9, true, false, true, false}};
    auto* fonts = Control<QComboBox>("Watermark", "Font", 0);
    auto* pick = Control<QPushButton>("Watermark", "Font", 0, 1);
    pick->click();
    // The comma is dropped from the family name, since commas separate the stored font list. The
    // bold and italic choice maps to style index 3.
    EXPECT_EQ(fonts->currentText(), "DejaVu");
    EXPECT_EQ(Control<QLineEdit>("Watermark", "Font Size", 0)->text(), "22");
    EXPECT_EQ(Control<QComboBox>("Watermark", "Font Style", 0)->currentIndex(), 3);
    pick->click();  // underlined: the style stays, the listed font is selected
    EXPECT_EQ(fonts->currentText(), "Tahoma");
    EXPECT_EQ(Control<QComboBox>("Watermark", "Font Style", 0)->currentIndex(), 3);
    // Arial, Tahoma and Verdana plus the picked DejaVu.
    EXPECT_EQ(fonts->count(), 4);
    dialog->cancelButton()->click();
    // The added font persists through Cancel while the selected font stays Arial.
    EXPECT_EQ(settings.watermark.fonts, "Arial,Tahoma,Verdana,DejaVu");
    EXPECT_EQ(settings.watermark.font, "Arial");
}

TEST_F(PreferencesTest, FontOutsideTheListLoadsAsNoneAndAnEmptyListTakesTheFont) {
    settings.watermark.font = "Courier";
    Open();
    EXPECT_EQ(Control<QComboBox>("Watermark", "Font", 0)->currentIndex(), -1);
    dialog->okButton()->click();
    // A font outside the list loads as no selection and is stored as "".
    EXPECT_EQ(settings.watermark.font, "");

    settings.watermark.fonts = "";
    settings.watermark.font = "Liberation Sans";
    Open();
    // Opening with an empty list seeds it with the current font.
    EXPECT_EQ(settings.watermark.fonts, "Liberation Sans");
    EXPECT_EQ(Control<QComboBox>("Watermark", "Font", 0)->currentText(), "Liberation Sans");
}

TEST_F(PreferencesTest, WatermarkPictureIsPickedWithItsFilter) {
    Open();
    pickers.files = {"/pictures/logo.png"};
    Control<QPushButton>("Watermark", "Image", 1, 1)->click();
    EXPECT_EQ(Control<QLineEdit>("Watermark", "Image", 1)->text(), "/pictures/logo.png");
    EXPECT_EQ(pickers.lastFileFilter,
              "All Supported Files (*.png *.bmp *.rle *.dib *.jpg *.jpeg *.jpe *.jif);;"
              "Portable Network Graphics (*.png);;Windows or OS/2 Bitmap (*.bmp *.rle *.dib);;"
              "JPEG File (*.jpg *.jpeg *.jpe *.jif);;All Files (*)");
}

TEST_F(PreferencesTest, FreeTextsAreStoredCleaned) {
    Open();
    Control<QLineEdit>("Watermark", "Text", 0)->setText("  (c)\t me\r\n ");
    Control<QLineEdit>("Watermark", "Image", 1)->setText(" /a/b.png\n");
    Control<QLineEdit>("Advanced", "Filename Mask")->setText("\t%filename%.%ext% ");
    Control<QLineEdit>("Frame", "Left", 0)->setText("");
    dialog->okButton()->click();
    // Outer whitespace and line ends go, the inner tab and space come out as one space, and an
    // emptied number field stores 0.
    EXPECT_EQ(settings.watermark.text, "(c) me");
    EXPECT_EQ(settings.watermark.image, "/a/b.png");
    EXPECT_EQ(settings.advanced.filenameMask, "%filename%.%ext%");
    EXPECT_EQ(settings.frame.solidLeft, 0);
}

TEST_F(PreferencesTest, DefaultsAsksFirstAndNoKeepsTheWindowOpen) {
    settings.output.jpgQuality = 50;
    settings.output.format = "gif";
    Open();
    dialog->show();
    // Declining the confirmation keeps the window open with nothing changed or saved.
    pickers.answerYes = false;
    dialog->defaultsButton()->click();
    EXPECT_EQ(pickers.questionsAsked, 1);
    EXPECT_EQ(pickers.lastQuestion,
              "Reset to Defaults: Are you sure you want to reset all your settings to the default values?");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(settings.output.jpgQuality, 50);
    EXPECT_EQ(saves, 0);

    pickers.answerYes = true;
    // Confirming applies the defaults, closes the window, and saves and refreshes once each.
    dialog->defaultsButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(settings.output.jpgQuality, 95);
    EXPECT_EQ(settings.output.format, "bmp");
    EXPECT_EQ(settings.transform.keepAspectRatio, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(refreshes, 1);
    // The main window keeps the format this window showed.
    EXPECT_EQ(refreshedFormat, 3);
}

TEST_F(PreferencesTest, InterfaceChangeIsReportedToTheRefresh) {
    struct Case {
        int theme;
        int iconSize;
        InterfaceChange change;
    };
    // With theme index 0 and size index 2 nothing counts as changed. A theme change is reported as
    // Theme even when the size changes too.
    const Case cases[] = {{0, 2, InterfaceChange::None},
                          {0, 4, InterfaceChange::IconSize},
                          {1, 2, InterfaceChange::Theme},
                          {1, 0, InterfaceChange::Theme}};
    for (const Case& c : cases) {
        // Defaults are reset before each case, so every case starts from the same interface.
        settings.SetDefaults(DefaultsVariant::Desktop, 1024, 768);
        Open();
        Control<QComboBox>("Interface", "UI Theme")->setCurrentIndex(c.theme);
        Control<QComboBox>("Interface", "UI Size")->setCurrentIndex(c.iconSize);
        dialog->okButton()->click();
        EXPECT_EQ(changeAtRefresh, c.change) << c.theme << " " << c.iconSize;
    }
}

TEST_F(PreferencesTest, ThemeListOffersNoneWithoutThemes) {
    // No themes at all: the box offers a single "None", which stores an empty theme key.
    Open({});
    auto* themes = Control<QComboBox>("Interface", "UI Theme");
    EXPECT_EQ(themes->count(), 1);
    EXPECT_EQ(themes->currentText(), "None");
    dialog->okButton()->click();
    EXPECT_EQ(settings.interface.uiTheme, "");
}

// A build without the update check: the row says where updates come from
// and leaves the stored interval alone.
TEST_F(PreferencesTest, WithoutTheUpdateCheckThePackageManagerBringsUpdates) {
    for (bool check : {true, false}) {
        settings.general.updateRange = 1;
        updateCheck = check;
        Open();
        auto* box = Control<QComboBox>("General", "Check for Updates");
        // With the check, six intervals are offered and range 1 reads "Every week". Without it,
        // one fixed item is shown.
        EXPECT_EQ(box->count(), check ? 6 : 1);
        EXPECT_EQ(box->currentText(), check ? "Every week" : "By the system's package manager");
        dialog->okButton()->click();
        // Its one item would be "Every day" if it were stored.
        EXPECT_EQ(settings.general.updateRange, 1) << check;
    }
}

TEST_F(PreferencesTest, ThemesOfOneNameAreToldApartByTheirFiles) {
    Open({{"blue", "Blue"}, {"blue2", "Blue"}, {"red", "Red"}});
    auto* themes = Control<QComboBox>("Interface", "UI Theme");
    QStringList items;
    for (int i = 0; i < themes->count(); ++i) items << themes->itemText(i);
    // Both Blue themes carry their archive names, while Red is unique and stays bare.
    EXPECT_EQ(items, QStringList({"Blue (blue.zip)", "Blue (blue2.zip)", "Red"}));
    themes->setCurrentIndex(1);
    dialog->okButton()->click();
    // The stored value is the key of the selected item, not its label.
    EXPECT_EQ(settings.interface.uiTheme, "blue2");
}

class PreferencesLanguageTest : public PreferencesTest, public ::testing::WithParamInterface<LanguageAtSize> {};

// Each page is shown at minimum size. Its own rows are checked with no area shown (area -1), then
// each area is shown alone. Every visible label must be unclipped and at the requested point size.
TEST_P(PreferencesLanguageTest, NoRowLabelIsCut) {
    DesktopFontSize size(GetParam().points);
    ASSERT_TRUE(LoadLanguage(catalogue, GetParam().code));
    Open();
    dialog->show();
    dialog->resize(dialog->minimumSize());
    int checked = 0;
    const std::vector<PageSpec> pages = PreferencePages();
    for (int index = 0; index < static_cast<int>(pages.size()); ++index) {
        const PageSpec& page = pages[index];
        dialog->ShowPage(index);
        for (int area = -1; area < static_cast<int>(page.areas.size()); ++area) {
            // One area at a time, as the choice above it would show it.
            for (int other = 0; other < static_cast<int>(page.areas.size()); ++other)
                dialog->Area(index, other)->setVisible(other == area);
            QApplication::processEvents();
            for (const RowSpec& rowSpec : area < 0 ? page.rows : page.areas[area].rows) {
                const QLabel* label = Row(page.key, rowSpec.label, area).label();
                if (!label->isVisible()) continue;  // a row shown only for choices not offered
                EXPECT_EQ(ClippedLabel(*label), QString()) << page.key;
                EXPECT_EQ(label->font().pointSize(), GetParam().points) << label->text().toStdString();
                ++checked;
            }
        }
    }
    // More than 90 checked labels shows that the loops actually reached the rows.
    EXPECT_GT(checked, 90);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, PreferencesLanguageTest,
                         ::testing::ValuesIn(EveryLanguageAtSmallAndLargeFonts()), LanguageAtSizeName);

TEST_F(PreferencesTest, TheWheelScrollsThePagePastAnUnfocusedBox) {
    settings.transform.doImageRotation = 1;
    Open();
    dialog->show();
    dialog->ShowPage(4);
    // Rotation is on and the window is at minimum size, so page 4 is taller than its scroll area.
    dialog->resize(dialog->minimumSize());
    QApplication::processEvents();
    auto* box = Control<QComboBox>("Transform", "Rotation Type");
    auto* area = qobject_cast<QScrollArea*>(dialog->PagePanel(4)->findChild<QScrollArea*>());
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page must be taller than its area";
    const int before = box->currentIndex();
    const auto wheelDown = [&](QWidget* over) {
        const QPointF at = QPointF(over->rect().center());
        // One notch down: -120 in the vertical angle delta.
        QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &wheel);
    };
    // Over a box without focus, the wheel scrolls the page and leaves the value alone.
    wheelDown(box);
    EXPECT_EQ(box->currentIndex(), before);
    EXPECT_GT(bar->value(), 0);

    // Clicked into, the box takes the wheel for its value.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    box->setFocus();
    const int scrolled = bar->value();
    // Once focused, the box takes the wheel and the page does not move.
    wheelDown(box);
    EXPECT_NE(box->currentIndex(), before);
    EXPECT_EQ(bar->value(), scrolled);
}

// WCAG contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        // Each channel is linearised from sRGB below or above 0.03928, and the weighted sum gives
        // relative luminance.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The ratio runs from 1 to 21. Black against white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(PreferencesTest, ThePageTitleReadsOnADarkPalette) {
    for (const bool dark : {false, true}) {
        std::optional<DarkPalette> palette;
        if (dark) palette.emplace();
        Open();
        dialog->show();
        QApplication::processEvents();
        QWidget* header = dialog->pageTitle()->parentWidget();
        const QImage shot = header->grab().toImage();
        // The strip's colour beside the title, and the title's strongest stroke.
        const QColor back = shot.pixelColor(shot.width() - 4, shot.height() / 2);
        const QImage title = dialog->pageTitle()->grab().toImage();
        double strongest = 0;
        for (int y = 0; y < title.height(); ++y)
            for (int x = 0; x < title.width(); ++x) strongest = std::max(strongest, Contrast(title.pixelColor(x, y), back));
        // The title's strongest pixel must beat a ratio of 4.5 against that background.
        EXPECT_GT(strongest, 4.5) << (dark ? "dark" : "light");
        if (dark) EXPECT_LT(back.lightness(), 128);
        // The window is destroyed at the end of each pass, while that pass's palette still exists,
        // so the next pass opens a fresh window.
        dialog.reset();
    }
}

}  // namespace
}  // namespace tolvane::test
