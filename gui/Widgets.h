// The widgets the scenes place through proxies, in the shared look, the
// proxy that carries a widget's help text, and a picture item for logos.
#pragma once

#include "sound/SoundTypes.h"

#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <utility>
#include <vector>

namespace Marevane {

// Sends its help text while the pointer is on it, and the empty text when
// the pointer leaves.
class CWidgetItem : public QGraphicsProxyWidget {
    Q_OBJECT
  public:
    explicit CWidgetItem(QGraphicsItem* parent = nullptr);
    // Takes the widget (the item then owns it) and its help text.
    CWidgetItem(QWidget* widget, const QString& helpText, QGraphicsItem* parent = nullptr);

    const QString& GetHelpText() const { return m_helpText; }
    void SetHelpText(const QString& helpText) { m_helpText = helpText; }

  signals:
    void HelpSent(QString helpMessage);

  public slots:
    void SendHelp();
    void ClearHelp();

  protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    // An open list of the widget (a combo box's) stands above every item
    // of the scene and inside what the view shows.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

  private:
    void RaiseWhileOpen();
    void FitOpenLists();

    QString m_helpText;
    // The z values the item and its ancestors had before a list opened.
    std::vector<std::pair<QGraphicsItem*, qreal>> m_restingZ;
};

// One picture from a resource path; it fades through its opacity.
class CLogoItem : public QObject, public QGraphicsPixmapItem {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
  public:
    explicit CLogoItem(const QString& path, QGraphicsItem* parent = nullptr);

    // Centres the picture in an area of that size starting at offset
    // (integer halves).
    void CenterIn(QSize size, QPoint offset = QPoint());
};

// The input method's window opens just below the field; at its maximum
// length the field takes whole characters only.
class CLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit CLineEdit(QWidget* parent = nullptr);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  protected:
    bool event(QEvent* event) override;
};

// A flat button that plays its sound effect, lowering the music, on every
// click (0 plays none).
class CPushButton : public QPushButton {
    Q_OBJECT
  public:
    explicit CPushButton(Sound::SeCode seCode = Sound::SeNone, QWidget* parent = nullptr);
    CPushButton(const QString& text, Sound::SeCode seCode = Sound::SeNone, QWidget* parent = nullptr);

    Sound::SeCode GetSeCode() const { return m_seCode; }
    void SetSeCode(Sound::SeCode seCode) { m_seCode = seCode; }

    // Text font at 13 pixels, flat, the shared button style sheet.
    void SetUp();

  protected:
    // Return and Enter press the focused button as Space does; outside a
    // dialog Qt leaves them to the parent.
    void keyPressEvent(QKeyEvent* event) override;

  private slots:
    void PlaySound();

  private:
    Sound::SeCode m_seCode;
};

class CSlider : public QSlider {
    Q_OBJECT
  public:
    explicit CSlider(QWidget* parent = nullptr);
};

// The input method's window opens just below the box.
class CSpinBox : public QSpinBox {
    Q_OBJECT
  public:
    explicit CSpinBox(QWidget* parent = nullptr);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  protected:
    bool event(QEvent* event) override;
};

// A drop-down box that may be given less width than its longest item
// needs: the item shown is then cut short with an ellipsis and whole in
// the box's tooltip; the open list shows every item whole.
class CFittingComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit CFittingComboBox(QWidget* parent = nullptr);

    // The width that shows every item whole.
    int GetWholeWidth() const;
    // As wide as the longest item, but never wider than the width given.
    void FitWidth(int width);
    // The text the box shows: the current item's, cut short when it does not fit.
    QString GetShownText() const;

    // Small enough for any width the box is fitted to.
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void UpdateToolTip();
};

} // namespace Marevane
