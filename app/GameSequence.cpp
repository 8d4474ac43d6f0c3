/*
 * Shared behaviour of every sequence: registers the message code type once, hands its views back
 * unharmed when it is destroyed, finds the local side through the installed unit factory, and
 * records its scene set-up.
 */
#include "app/GameSequence.h"

#include "model/UnitFactory.h"

#include <QGraphicsView>
#include <QLayout>

namespace Marevane {

CGameSequence::CGameSequence(int type) : QWidget(nullptr), m_type(type)
{
    // Static, so the type is registered once however many sequences are made.
    static const int registered = qRegisterMetaType<Marevane::MessageCode>("Marevane::MessageCode");
    (void)registered;
}

CGameSequence::~CGameSequence()
{
    // The views belong to the scene pool and outlive the sequence.
    const auto views = findChildren<QGraphicsView*>(QString(), Qt::FindDirectChildrenOnly);
    for (QGraphicsView* view : views) {
        if (layout() != nullptr) layout()->removeWidget(view);
        // Unparented, so Qt's deleting of the widget's children leaves the views alive.
        view->setParent(nullptr);
    }
    delete layout();
    emit Destroyed(this);
}

CUnit* CGameSequence::GetMyUnit() const
{
    // Throws std::out_of_range when no unit factory was installed; null only if a null one was.
    CUnitFactory* factory = GetModule<UnitFactoryModule>();
    return factory != nullptr ? factory->GetLocalUnit() : nullptr;
}

void CGameSequence::InstallScenes(std::unique_ptr<SceneSet> pScenes)
{
    if (pScenes == nullptr) return;
    m_scenes = std::move(pScenes);
    InstallModule<SceneSetModule>(m_scenes.get());
    m_moduleFlags |= ModuleFlag::SceneSetUp;
}

void CGameSequence::Update()
{
    // Code 0 stands for an update with no particular message.
    Update(0);
}

void CGameSequence::Stop()
{
    hide();
    emit SequenceStopped();
}

} // namespace Marevane

#include "moc_GameSequence.cpp"
