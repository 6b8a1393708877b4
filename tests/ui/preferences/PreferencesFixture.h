/*
 * A gtest fixture that builds a preferences dialog over a settings record it owns, with the
 * dialog's save and refresh callbacks wired to counters and the colour, font, file and question
 * dialogs replaced by ScriptedPickers. A test fills the pickers' queues or sets the answer flag,
 * calls Open, then reaches controls by page and row label through Row and Control. Settings start
 * from the desktop defaults at 1024 by 768, so a test changes settings before calling Open.
 */
#pragma once
// A preferences window over its own settings record, with pickers that answer
// from a script instead of opening dialogs.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>

#include "settings/MessageCatalogue.h"
#include "ui/preferences/PreferencesDialog.h"

namespace tolvane::test {

// Each picker call takes the front of its own queue, so a test queues answers in the order the
// dialog will ask for them.
class ScriptedPickers : public PreferencesPickers {
public:
    std::deque<std::optional<QColor>> colours;
    std::deque<std::optional<FontChoice>> fonts;
    std::deque<QString> files;
    bool answerYes = true;
    // questionsAsked and lastQuestion let a test check whether and what the dialog asked; every
    // question gets the answer in answerYes.
    int questionsAsked = 0;
    QString lastQuestion;
    QString lastFileFilter;

    std::optional<QColor> PickColour(QWidget*, const QColor&) override { return Next(colours); }
    std::optional<FontChoice> PickFont(QWidget*, const QString&, int) override { return Next(fonts); }
    QString PickFile(QWidget*, const QString&, const QString&, const QString& filter) override {
        // The filter is recorded even when no file is queued, so a test can check the filter on
        // its own.
        lastFileFilter = filter;
        return files.empty() ? QString() : Next(files);
    }
    bool AskQuestion(QWidget*, const QString& title, const QString& text) override {
        ++questionsAsked;
        lastQuestion = title + QStringLiteral(": ") + text;
        return answerYes;
    }

private:
    template <typename T>
    static T Next(std::deque<T>& queue) {
        // An empty queue yields a default T: std::nullopt for colours and fonts, an empty QString
        // for files.
        if (queue.empty()) return T{};
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

class PreferencesTest : public ::testing::Test {
protected:
    PreferencesTest() {
        // The catalogue is loaded and defaults are set before any test body runs, so settings hold
        // desktop defaults unless a test writes to them.
        catalogue.LoadCatalogue();
        settings.SetDefaults(DefaultsVariant::Desktop, 1024, 768);
    }

    // Builds the window over the current settings.
    PreferencesDialog& Open(std::vector<ThemeInfo> themes = {{"handdrawn", "Hand-drawn"}, {"plain", "Plain"}}) {
        // Each call builds a new host and dialog, so one test can open the window several times.
        // The save callback counts calls and reports success.
        host = std::make_unique<PreferencesHost>(PreferencesHost{
            .settings = settings,
            .run = run,
            .catalogue = catalogue,
            .pickers = pickers,
            .themes = std::move(themes),
            .formatPicture = {},
            .saveSettings = [this](const ConversionSettings&) { return ++saves > 0; },
            .refreshInterface =
                [this](int formatIndex) {
                    // Counts refreshes and keeps the format index passed, along with the run's
                    // interface change as it stood when the refresh happened.
                    ++refreshes;
                    refreshedFormat = formatIndex;
                    changeAtRefresh = run.interfaceChanged;
                },
            .desktopWidth = 1024,
            .desktopHeight = 768,
            .updateCheck = updateCheck});
        dialog = std::make_unique<PreferencesDialog>(*host);
        return *dialog;
    }

    RowControl& Row(std::string_view page, std::string_view label, int area = -1) {
        RowControl* row = dialog->FindRow(page, label, area);
        // A missing row is reported as a nonfatal failure that names both the page and the label.
        if (!row) ADD_FAILURE() << "no row " << label << " on " << page;
        return *row;
    }

    template <typename W>
    W* Control(std::string_view page, std::string_view label, int area = -1, size_t part = 0) {
        // Takes widget number part of the row and casts it to W; qobject_cast gives nullptr if
        // that widget is not a W.
        return qobject_cast<W*>(Row(page, label, area).widgets().at(part));
    }

    ConversionSettings settings;
    RunState run;
    MessageCatalogue catalogue;
    ScriptedPickers pickers;
    std::unique_ptr<PreferencesHost> host;
    std::unique_ptr<PreferencesDialog> dialog;
    bool updateCheck = true;  // as a distribution's build sets it when false
    int saves = 0;
    int refreshes = 0;
    // Stays -2 until refreshInterface runs, which tells a missing refresh apart from any index the
    // dialog passes.
    int refreshedFormat = -2;
    std::optional<InterfaceChange> changeAtRefresh;
};

}  // namespace tolvane::test
