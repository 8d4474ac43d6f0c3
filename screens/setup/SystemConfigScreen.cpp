/*
 * Runs the System Config screen: a scene of settings rows in two columns above an OK, Cancel,
 * Default and Apply bar, and a single sequence that shows it over the current screen and returns
 * to the one before. The scene's widgets are filled from the CSystemConfig singleton by Update and
 * from a default CSystemConfig by Init, and SaveSettings writes them back and saves the ini file.
 * The volume sliders drive the mixers live; Cancel, and a hide without leaving, put the mixers
 * back through RestoreMixers. The scene reports through Selected codes that the sequence's Update
 * handles, and SetUp must run before Layout does anything.
 */
#include "screens/setup/SystemConfigScreen.h"

#include "app/GameView.h"
#include "app/MainWindow.h"
#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "gui/Popups.h"
#include "gui/ScreenTiming.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/ScreenCodes.h"
#include "model/settings/SystemConfig.h"
#include "model/texts/NameTables.h"
#include "screens/setup/HoverHelp.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QTimer>

#include <algorithm>

namespace Marevane {

namespace {

// Left and right margin of the page; with the 50 gap, a 720 wide view gives columns of (720 - 32 -
// 50) / 2 = 319.
constexpr int PageMargin = 16;
constexpr int PageColumnGap = 50;

// Each entry's data is the value SaveSettings reads back with currentData().toBool().
QComboBox* MakeBox(std::initializer_list<std::pair<QString, QVariant>> items)
{
    auto* box = new QComboBox;
    box->setStyleSheet(SpinBoxStyleSheet());
    for (const auto& item : items) box->addItem(item.first, item.second);
    return box;
}

// A row widget holding two widgets side by side.
QWidget* Pair(QWidget* first, QWidget* second)
{
    auto* holder = new QWidget;
    // Translucent, so the scene shows through behind the pair.
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(first);
    layout->addWidget(second);
    return holder;
}

void SetIndexOfData(QComboBox* box, const QVariant& data)
{
    // Data that is not found leaves the box on its current entry.
    const int index = box->findData(data);
    if (index >= 0) box->setCurrentIndex(index);
}

} // namespace

// The 718 by 378 rect is only a start: Layout replaces it once SetUp has run.
CSystemConfigScene::CSystemConfigScene(QObject* parent)
    : CGameScene(QRectF(0, 0, 718, 378), parent), m_soundBox(MakeBox({{tr("OFF"), false}, {tr("ON"), true}})),
      m_bgmBox(new CSpinBox), m_seBox(new CSpinBox), m_bgmSlider(new CSlider), m_seSlider(new CSlider),
      m_openGLBox(MakeBox({{tr("Disable"), false}, {tr("Enable"), true}})),
      m_animationBox(MakeBox({{tr("OFF"), false}, {tr("ON"), true}})), m_languageBox(MakeBox({})),
      m_browseButton(new CPushButton(QStringLiteral("..."), Sound::SeDefaultSelected)),
      m_logPathEdit(new CLineEdit), m_okButton(new CPushButton(tr("OK"), Sound::SeNextStep)),
      m_cancelButton(new CPushButton(tr("Cancel"), Sound::SeDefaultCanceled)),
      m_defaultButton(new CPushButton(tr("Default"), Sound::SeDefaultSelected)),
      m_applyButton(new CPushButton(tr("Apply"), Sound::SeDefaultSelected)),
      m_chooseDirectory([](QWidget* parent, const QString& caption, const QString& folder) {
          // The default chooser is Qt's directory dialog; SetDirectoryChooser may replace it.
          return QFileDialog::getExistingDirectory(
              parent, caption, folder, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
      })
{
    setObjectName(QStringLiteral("SystemConfig"));
    // The item data holds the language enum, but Update and SaveSettings use the row index, so the
    // stored Language is the position in GetKeysInOrder.
    for (const Language language : CLanguageNames::GetInstance().GetKeysInOrder()) {
        m_languageBox->addItem(QString::fromStdWString(CLanguageNames::GetInstance().Get(language)),
                               static_cast<int>(language));
    }
    for (CSpinBox* box : {m_bgmBox, m_seBox}) {
        // 0 to 100 matches the clamp in SaveSettings.
        box->setRange(0, 100);
        box->setStyleSheet(SpinBoxStyleSheet());
    }
    for (CSlider* slider : {m_bgmSlider, m_seSlider}) {
        slider->setRange(0, 100);
        slider->setMinimumWidth(100);
    }
    for (CPushButton* button : {m_browseButton, m_okButton, m_cancelButton, m_defaultButton, m_applyButton})
        button->SetUp();
    m_logPathEdit->setMinimumWidth(150);
    m_browseButton->setFixedWidth(32);

    // Box and slider mirror each other; the loop ends because setValue emits valueChanged only
    // when the value actually changes.
    connect(m_bgmBox, qOverload<int>(&QSpinBox::valueChanged), m_bgmSlider, &QSlider::setValue);
    connect(m_bgmSlider, &QSlider::valueChanged, m_bgmBox, &QSpinBox::setValue);
    connect(m_seBox, qOverload<int>(&QSpinBox::valueChanged), m_seSlider, &QSlider::setValue);
    connect(m_seSlider, &QSlider::valueChanged, m_seBox, &QSpinBox::setValue);
    // The mixers follow the sliders at once; Cancel puts them back.
    connect(m_bgmSlider, &QSlider::valueChanged, this, [](int volume) {
        // Zero mutes the track rather than only setting a zero volume; SaveSettings derives
        // MuteBGM the same way.
        GetScreenSound()->SetBgmMute(volume == 0);
        GetScreenSound()->SetBgmVolume(volume);
    });
    connect(m_seSlider, &QSlider::valueChanged, this, [](int volume) {
        GetScreenSound()->SetSeMute(volume == 0);
        GetScreenSound()->SetSeVolume(volume);
    });
    // A sound plays when the SE slider is let go, so the new level can be heard.
    connect(m_seSlider, &QSlider::sliderReleased, this,
            [] { GetScreenSound()->PlaySe(Sound::SeWindowOpened, false); });
    connect(m_okButton, &QPushButton::clicked, this, &CSystemConfigScene::SendOK);
    connect(m_cancelButton, &QPushButton::clicked, this, &CSystemConfigScene::CancelProcess);
    // ApplySettings' bool result is dropped here.
    connect(m_applyButton, &QPushButton::clicked, this, [this] { ApplySettings(); });
    // Default only refills the widgets from a default CSystemConfig; nothing is stored until OK or
    // Apply.
    connect(m_defaultButton, &QPushButton::clicked, this, &CSystemConfigScene::Init);
    connect(m_browseButton, &QPushButton::clicked, this, &CSystemConfigScene::OpenLogPathDialog);
}

void CSystemConfigScene::SetDirectoryChooser(DirectoryChooser chooser)
{
    // An empty function is ignored, and the current chooser stays.
    if (chooser) m_chooseDirectory = std::move(chooser);
}

QWidget* CSystemConfigScene::GetFirstWidget() const
{
    // The Sound box: the first row, and first in the tab order.
    return m_soundBox;
}

CWidgetItem* CSystemConfigScene::AddRow(CSystemConfigCollection* pCollection, const QString& label,
                                        QWidget* widget, const QString& help)
{
    // The label and the widget item both go to the collection and are appended in step, so label i
    // belongs to value i.
    CTextItem* text = pCollection->CreateTextItem(label, pCollection);
    // Example: a box 80 wide is widened to 120 just below; a Pair already has a layout and keeps
    // its width.
    auto* item = new CWidgetItem(widget, help, pCollection);
    // A box gets room for its longest entry; the pairs are laid out already.
    if (widget->layout() == nullptr) item->setMinimumWidth(item->size().width() * 3 / 2);
    connect(item, &CWidgetItem::HelpSent, this, &CSystemConfigScene::HelpSent);
    // Hovering the label sends the same help as the row's widget.
    connect(text, &CTextItem::Hovered, this,
            [this, item](const CTextItem* pTextItem) { SendHelpOfLabel(pTextItem, item); });
    pCollection->GetLabels().append(text);
    pCollection->GetValues().append(item);
    return item;
}

QString CSystemConfigScene::LogPathHelp() const
{
    QString help = tr("You can change the path of the directory in which logs are saved.\nIf the textbox is "
                      "empty, logs are saved in the directory of this program.");
    // Only a non-empty path adds the line naming the folder in force.
    const QString path = LogPathText(CSystemConfig::GetInstance().LogPath);
    if (!path.isEmpty()) help += QStringLiteral("\n\n") + tr("Current Log Path: ") + MeantLogFolder(path);
    return help;
}

void CSystemConfigScene::SetUp()
{
    // Runs once, so a second Init of the sequence does not rebuild the rows.
    if (m_isSetUp) return;
    m_isSetUp = true;
    // Update runs before the rows exist, so m_logPathItem is still null and the log path help
    // comes from the AddRow below.
    Update();
    const QString restart =
        QStringLiteral("\n\n") + tr("Please restart the program to apply the change completely.");
    const QString needsSound = tr(
        "To work this option, \"Sound\" option needs to be \"ON\" (the master volume needs to be unmuted).");
    const QString range = tr("The minimum value is 0(=Mute). The maximum value is 100.\n");

    // The heights of 10 are placeholders; Layout sizes the columns through AdjustPosition.
    m_first = new CSystemConfigCollection(QRectF(0, 0, 320, 10));
    m_second = new CSystemConfigCollection(QRectF(0, 0, 320, 10));
    AddRow(
        m_first, tr("Sound"), m_soundBox,
        tr("You can change the sound volume.\nWhen you select \"ON\", the sound is played. When \"OFF\", the "
           "sound is muted.\nAt \"Sound\" option, the master volume of all sounds(BGM and SE) is "
           "changed.\nIf "
           "\"Sound\" option is \"OFF\", all sounds are muted.\nAt \"BGM\" and \"SE\" option, each volume is "
           "changed."));
    AddRow(m_first, tr("BGM"), Pair(m_bgmBox, m_bgmSlider),
           tr("You can change the only BGM volume.\n") + range + tr("The default value is 80.\n") +
               needsSound);
    AddRow(m_first, tr("SE"), Pair(m_seBox, m_seSlider),
           tr("You can change the only SE volume.\n") + range + tr("The default value is 100.\n") +
               needsSound);
    AddRow(m_first, tr("Animation"), m_animationBox, tr("You can enable or disable the battle animations."));
    AddRow(
        m_second, tr("OpenGL"), m_openGLBox,
        tr("You can enable or disable the OpenGL.\nSelect \"OFF\" if a problem occurs or you want to reduce "
           "memory usage.") +
            restart);
    AddRow(m_second, tr("Language"), m_languageBox,
           tr("You can change the display language of this program.") + restart);
    m_logPathItem = AddRow(m_second, tr("Log Path"), Pair(m_logPathEdit, m_browseButton), LogPathHelp());
    addItem(m_first);
    addItem(m_second);

    // Layout places the rows below this picture using its height.
    m_label = addPixmap(QPixmap(QStringLiteral(":/Resources/SystemConfigLabel.png")));

    // The button bar: one width for the four.
    m_buttonFrame = addRect(QRectF(), FramePen(), Qt::NoBrush);
    int widest = 0;
    for (CPushButton* button : {m_okButton, m_cancelButton, m_defaultButton, m_applyButton})
        widest = std::max(widest, button->sizeHint().width());
    // Example: a widest button of 90 gives 120 while the Default text is the untranslated one, and
    // 100 otherwise.
    const int common = m_defaultButton->text() == QLatin1String("Default") ? widest * 4 / 3 : widest * 10 / 9;
    for (CPushButton* button : {m_okButton, m_cancelButton, m_defaultButton, m_applyButton}) {
        button->setMinimumWidth(common);
        auto* proxy = new QGraphicsProxyWidget(m_buttonFrame);
        proxy->setWidget(button);
    }

    m_bar = new CNotificationBar;
    // Above the rows and buttons; hidden until a notice is shown.
    m_bar->setZValue(1001);
    addItem(m_bar);
    m_bar->hide();

    // Reading order for Tab.
    m_tabOrder = {m_soundBox,     m_bgmBox,       m_bgmSlider,     m_seBox,       m_seSlider,
                  m_animationBox, m_openGLBox,    m_languageBox,   m_logPathEdit, m_browseButton,
                  m_okButton,     m_cancelButton, m_defaultButton, m_applyButton};
    // Widgets in one Pair share a proxy and are ordered as widgets; between proxies the graphics
    // items are ordered, and a widget without a proxy only drops that one link.
    for (std::size_t i = 1; i < m_tabOrder.size(); ++i) {
        QGraphicsProxyWidget* before = m_tabOrder[i - 1]->window()->graphicsProxyWidget();
        QGraphicsProxyWidget* after = m_tabOrder[i]->window()->graphicsProxyWidget();
        if (before != after) {
            if (before != nullptr && after != nullptr) QGraphicsWidget::setTabOrder(before, after);
        } else {
            QWidget::setTabOrder(m_tabOrder[i - 1], m_tabOrder[i]);
        }
    }
    // A first layout at the minimum width; AdjustViewPosition redoes it for the real view.
    Layout(720);
}

void CSystemConfigScene::Layout(int viewWidth)
{
    // Before SetUp the items do not exist yet.
    if (!m_isSetUp) return;
    // Views narrower than 720 still get the 720 layout.
    const int width = std::max(viewWidth, 720);
    const int columnWidth = (width - 2 * PageMargin - PageColumnGap) / 2;
    const int x = PageMargin;
    m_label->setPos(x + 8, 39);
    // Example: a label 30 high puts the rows at 39 + 30 + 25 = 94.
    const int y = 39 + m_label->pixmap().height() + 25;
    m_first->setPos(x, y);
    m_first->AdjustPosition(QSize(columnWidth, 10));
    m_second->setPos(x + columnWidth + PageColumnGap, y);
    m_second->AdjustPosition(QSize(columnWidth, 10));
    // The taller column sets where the buttons go.
    const int bottom = y + static_cast<int>(std::max(m_first->rect().height(), m_second->rect().height()));

    // Buttons right-aligned in their frame, 24 below the rows.
    int right = width - PageMargin - 8;
    const int barTop = bottom + 16;
    int barHeight = 0;
    const QList<QGraphicsItem*> proxies = m_buttonFrame->childItems();
    // Places the buttons from the last child in the frame, leftwards from the right edge with 12
    // between them; at width 720 the edge is 696, so a 100 wide button starts at 596.
    for (auto it = proxies.crbegin(); it != proxies.crend(); ++it) {
        const QSize size = WholePixelSize(*it);
        right -= size.width();
        (*it)->setPos(right, barTop + 8);
        right -= 12;
        barHeight = std::max(barHeight, size.height());
    }
    // The frame reaches 8 above and 8 below the tallest button.
    m_buttonFrame->setRect(PageMargin, barTop, width - 2 * PageMargin, barHeight + 16);
    m_bar->SetFixedWidth();
    // The bar is two thirds of the page: 480 at width 720.
    m_bar->SetWidth(2 * (width / 3));
    // Never shorter than 378, the height of the first rect.
    setSceneRect(0, 0, width - 2, std::max(378, barTop + barHeight + 16 + 4));
}

void CSystemConfigScene::AdjustViewPosition(const QSize& size)
{
    // A zero or negative width, as before a view is sized, keeps the current layout.
    if (size.width() > 0) Layout(size.width());
}

void CSystemConfigScene::Reset()
{
    // OK is enabled again after SendOK disabled it on the last visit.
    m_okButton->setEnabled(true);
    m_bar->Hide();
    m_soundBox->setFocus(Qt::OtherFocusReason);
}

void CSystemConfigScene::Init()
{
    // A default-constructed config holds the defaults; Sound is set ON directly, and the log path
    // edit is not touched.
    const CSystemConfig defaults;
    m_soundBox->setCurrentIndex(1);
    // A muted track shows as 0, the value that mutes it again on save.
    m_bgmBox->setValue(defaults.MuteBGM ? 0 : defaults.BGM);
    m_seBox->setValue(defaults.MuteSE ? 0 : defaults.SE);
    SetIndexOfData(m_openGLBox, defaults.OpenGL);
    SetIndexOfData(m_animationBox, defaults.Animation);
    m_languageBox->setCurrentIndex(defaults.Language);
}

void CSystemConfigScene::Update()
{
    const CSystemConfig& settings = CSystemConfig::GetInstance();
    // Any non-zero Sound shows as ON.
    m_soundBox->setCurrentIndex(settings.Sound != 0 ? 1 : 0);
    m_bgmBox->setValue(settings.MuteBGM ? 0 : settings.BGM);
    m_seBox->setValue(settings.MuteSE ? 0 : settings.SE);
    SetIndexOfData(m_openGLBox, settings.OpenGL);
    SetIndexOfData(m_animationBox, settings.Animation);
    // Clamped, so a stored language beyond the list picks the last row and a negative one picks
    // the first.
    m_languageBox->setCurrentIndex(std::clamp(settings.Language, 0, m_languageBox->count() - 1));
    m_logPathEdit->setText(LogPathText(settings.LogPath));
    // The folder in force, also after a save on this screen.
    if (m_logPathItem != nullptr) m_logPathItem->SetHelpText(LogPathHelp());
}

QString CSystemConfigScene::CheckLogPath(const QString& path) const
{
    // An empty path is accepted: the help says logs then go to the program's directory.
    if (path.isEmpty()) return QString();
    // The folder the log will be written into, named as such.
    const QString meant = MeantLogFolder(path);
    const QFileInfo folder(meant);
    // The checks run on the folder MeantLogFolder names, which is also the one quoted in the
    // message.
    if (!folder.exists() || !folder.isDir()) return tr("The log folder does not exist:\n%1").arg(meant);
    if (!folder.isWritable()) return tr("The log folder cannot be written to:\n%1").arg(meant);
    return QString();
}

bool CSystemConfigScene::SaveSettings(QString& notice)
{
    const QString path = m_logPathEdit->text();
    const QString problem = CheckLogPath(path);
    if (!problem.isEmpty()) {
        // The notice goes near the top, centred across the page, and focus moves to the edit;
        // nothing is stored.
        m_bar->Show(QPoint(0, 0), problem, ScreenTiming::FailureNotice);
        m_bar->setPos(static_cast<int>(sceneRect().width() - m_bar->rect().width()) / 2, 8);
        m_logPathEdit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    CSystemConfig& settings = CSystemConfig::GetInstance();
    // ON is stored as 100, OFF as 0.
    settings.Sound = m_soundBox->currentData().toBool() ? 100 : 0;
    settings.BGM = std::clamp(m_bgmBox->value(), 0, 100);
    // A volume of 0 is saved as muted, matching the live behaviour of the sliders.
    settings.MuteBGM = settings.BGM == 0;
    settings.SE = std::clamp(m_seBox->value(), 0, 100);
    settings.MuteSE = settings.SE == 0;
    settings.OpenGL = m_openGLBox->currentData().toBool();
    settings.Animation = m_animationBox->currentData().toBool();
    settings.LogPath = path.toStdWString();
    // The row index, not the item data, as Update reads it back.
    settings.Language = m_languageBox->currentIndex();
    if (m_logPathItem != nullptr) m_logPathItem->SetHelpText(LogPathHelp());
    // What became of the file is told; the settings hold in any case.
    notice = CIniManager::GetInstance().DescribeSave(CIniManager::GetInstance().Save());
    return true;
}

bool CSystemConfigScene::ApplySettings()
{
    QString notice;
    // A bad log path stops here, with its own notice already shown.
    if (!SaveSettings(notice)) return false;
    if (!notice.isEmpty()) {
        qWarning("%s", qUtf8Printable(notice));
        m_bar->Show(QPoint(0, 0), notice, ScreenTiming::FailureNotice);
        m_bar->setPos(static_cast<int>(sceneRect().width() - m_bar->rect().width()) / 2, 8);
    }
    // Apply stays on the screen; the Applied code makes the sequence reload the language and run
    // the window's update callbacks.
    emit Selected(ScreenCode::Applied);
    return true;
}

void CSystemConfigScene::SendOK()
{
    // Guards against a second OK before the screen has left.
    if (!m_okButton->isEnabled()) return;
    QString notice;
    if (!SaveSettings(notice)) return;
    // Stays disabled until Reset on the next Start.
    m_okButton->setEnabled(false);
    // Applied comes first, so the language and callbacks are updated before Next leaves; the save
    // notice goes out in between, for the main window.
    emit Selected(ScreenCode::Applied);
    if (!notice.isEmpty()) emit SaveNoticeSent(notice);
    emit Selected(ScreenCode::Next);
}

void CSystemConfigScene::RestoreMixers()
{
    const CSystemConfig& settings = CSystemConfig::GetInstance();
    // Sets the mixers back to the saved values, undoing what the sliders did live.
    GetScreenSound()->SetBgmMute(settings.MuteBGM);
    GetScreenSound()->SetBgmVolume(settings.BGM);
    GetScreenSound()->SetSeMute(settings.MuteSE);
    GetScreenSound()->SetSeVolume(settings.SE);
}

void CSystemConfigScene::CancelProcess()
{
    // The mixers first, then the widgets refilled from the stored settings, then Back leaves.
    RestoreMixers();
    Update();
    emit Selected(ScreenCode::Back);
}

void CSystemConfigScene::OpenLogPathDialog()
{
    // The dialog opens at the folder now typed; an empty result, as on cancel, leaves the edit as
    // it was.
    const QString folder = m_chooseDirectory(nullptr, tr("Select Directory"), m_logPathEdit->text());
    if (!folder.isEmpty()) m_logPathEdit->setText(QDir::toNativeSeparators(folder));
}

void CSystemConfigScene::SendHelpOfLabel(const CTextItem* pTextItem, const CWidgetItem* pWidgetItem)
{
    // With both present, the row's current help text; otherwise an empty help.
    if (pTextItem != nullptr && pWidgetItem != nullptr) {
        emit HelpSent(pWidgetItem->GetHelpText());
        return;
    }
    emit HelpSent(QString());
}

CSystemConfigSequence* CSystemConfigSequence::GetInstance()
{
    // A QPointer, so an instance that was deleted is made afresh on the next call.
    static QPointer<CSystemConfigSequence> instance;
    if (instance == nullptr) instance = new CSystemConfigSequence;
    return instance;
}

CSystemConfigSequence::CSystemConfigSequence() : CSetupSequence(SequenceType::SystemConfig, 0x08)
{
    setObjectName(QStringLiteral("SystemConfigSequence"));
}

void CSystemConfigSequence::Init()
{
    // A missing scene leaves the sequence installed with nothing connected.
    m_scene = GetSceneSet()->Get<CSystemConfigScene>(SceneSlot::SystemConfig);
    m_messageScene = GetSceneSet()->Get(SceneSlot::Message);
    if (m_scene != nullptr) {
        // SetUp builds the rows only the first time, so a second Init leaves them as they are.
        m_scene->SetUp();
        // UniqueConnection keeps a second Init from doubling the Selected link.
        connect(m_scene, &CSystemConfigScene::Selected, this,
                static_cast<void (CGameSequence::*)(MessageCode)>(&CGameSequence::Update),
                Qt::UniqueConnection);
        // Shown over any screen, this one writes on the pane it borrows,
        // so the lines of the screen below (a battle goes on) are kept whole.
        CHoverHelp* help =
            MakeHoverHelp([this](const QString& text) { MessagePane::ShowOnCover(m_messageScene, text); });
        // Every help from a row or a label passes through the hover help, which shows it only
        // while the screen is on view.
        connect(m_scene, &CSystemConfigScene::HelpSent, help, &CHoverHelp::Offer);
        // The window's notice stays over the screen the player lands on
        // until dismissed; it writes the warning too.
        connect(m_scene, &CSystemConfigScene::SaveNoticeSent, this, [this](const QString& notice) {
            if (auto* mainWindow = qobject_cast<CMainWindow*>(window()))
                mainWindow->ShowNotice(notice);
            else
                qWarning("%s", qUtf8Printable(notice));
        });
    }
    SetInstalled();
}

void CSystemConfigSequence::Start()
{
    // Each visit starts with the leaving flag clear.
    ResetLeaving();
    if (m_scene != nullptr) {
        // Refills from the stored settings, then enables OK again, hides an old notice and focuses
        // the first row.
        m_scene->Update();
        m_scene->Reset();
    }
    Show();
    // The track before this screen fades out first. Music still playing then
    // is left alone: the title's switch to this screen's track, or the
    // battle's under Config opened from the menu.
    QTimer::singleShot(ScreenTiming::Scaled(2000), this, [this] {
        // IsOnView skips the track if the screen was left during the scaled wait.
        CSoundControl* sound = GetScreenSound();
        if (IsOnView() && !sound->IsBgmPlaying()) sound->PlayBgm(Sound::BgmRelaxation);
    });
}

void CSystemConfigSequence::Show()
{
    // The views first, then this widget: ShowHelpPane below checks IsOnView, which needs it shown.
    if (m_scene != nullptr && m_scene->GetView() != nullptr) m_scene->GetView()->Show();
    if (m_messageScene != nullptr && m_messageScene->GetView() != nullptr) m_messageScene->GetView()->Show();
    show();
    // Borrowed before its size is adjusted and the help is armed, so the help writes on the
    // covered pane.
    BorrowPane(m_messageScene);
    if (m_messageScene != nullptr && m_messageScene->GetView() != nullptr)
        m_messageScene->AdjustViewPosition(m_messageScene->GetView()->size());
    ShowHelpPane(m_messageScene);
    if (m_scene != nullptr && m_scene->GetView() != nullptr) {
        m_scene->GetView()->setFocus(Qt::OtherFocusReason);
        // The view takes focus first, so the Sound box gets keyboard focus inside it.
        m_scene->GetFirstWidget()->setFocus(Qt::OtherFocusReason);
    }
}

void CSystemConfigSequence::setVisible(bool visible)
{
    // Only a hide from view without OK or Cancel, such as being covered, undoes the live volumes;
    // hiding a screen already hidden does nothing here.
    if (!visible && !isHidden() && !IsLeaving() && m_scene != nullptr) m_scene->RestoreMixers();
    CSetupSequence::setVisible(visible);
}

void CSystemConfigSequence::Update(MessageCode code)
{
    switch (code) {
    case ScreenCode::Next:
    case ScreenCode::Back:
        // OK and Cancel both go back one screen; BeginLeaving keeps a double press to one return.
        if (BeginLeaving()) ReturnToPrevious();
        break;
    case ScreenCode::Applied:
        // Outside a CMainWindow nothing is reloaded.
        if (auto* mainWindow = qobject_cast<CMainWindow*>(window())) {
            mainWindow->LoadLanguage();
            for (const auto& callback : mainWindow->GetUpdateCallbacks()) {
                if (callback) callback();
            }
        }
        break;
    case ScreenCode::SettingsChanged:
        // Settings changed elsewhere are shown again on the widgets.
        if (m_scene != nullptr) m_scene->Update();
        break;
    default:
        break;
    }
}

} // namespace Marevane

#include "moc_SystemConfigScreen.cpp"
