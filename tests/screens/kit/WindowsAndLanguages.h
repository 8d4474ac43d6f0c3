// The window sizes a screen meets (the starting one, the widened one, a large
// one) in English and Japanese, and the game's own font on its buttons and
// boxes, for checks where the size of text matters.
#pragma once

#include "app/Startup.h"
#include "gui/Fonts.h"
#include "gui/Translations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QTranslator>

#include <vector>

namespace Marevane::Testing {

struct WindowAndLanguage {
    QSize window;
    bool isJapanese;

    // "<prefix>-<width>x<height>-<en|ja>", for traces and pictures.
    QString Name(const QString& prefix) const
    {
        return QStringLiteral("%1-%2x%3-%4")
            .arg(prefix)
            .arg(window.width())
            .arg(window.height())
            .arg(isJapanese ? QStringLiteral("ja") : QStringLiteral("en"));
    }
};

inline std::vector<WindowAndLanguage> EveryWindowAndLanguage()
{
    std::vector<WindowAndLanguage> all;
    for (const QSize window : {QSize(720, 622), QSize(1023, 626), QSize(1280, 960)})
        for (const bool isJapanese : {false, true}) all.push_back({window, isJapanese});
    return all;
}

// The game's Japanese installed while it lives, when asked for.
class ScopedLanguage {
  public:
    explicit ScopedLanguage(bool isJapanese)
    {
        m_isInstalled = isJapanese && LoadProgramTranslation(m_translator, QLocale(QLocale::Japanese)) &&
                        QCoreApplication::installTranslator(&m_translator);
    }
    ~ScopedLanguage()
    {
        if (m_isInstalled) QCoreApplication::removeTranslator(&m_translator);
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

    bool IsInstalled() const { return m_isInstalled; }

  private:
    QTranslator m_translator;
    bool m_isInstalled = false;
};

// The font the game gives its buttons and boxes at start, which is taller
// and wider than the test programs' own, while it lives; the plain font
// again afterwards.
class ScopedGameInputFont {
  public:
    ScopedGameInputFont() { SetInputWidgetFont(TextFont()); }
    ~ScopedGameInputFont() { QApplication::setFont(QApplication::font()); }
    ScopedGameInputFont(const ScopedGameInputFont&) = delete;
    ScopedGameInputFont& operator=(const ScopedGameInputFont&) = delete;
};

} // namespace Marevane::Testing
