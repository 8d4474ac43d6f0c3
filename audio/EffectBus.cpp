/*
 * Runs effect buses in two halves. The program-side EffectBus keeps its own view of its effects,
 * the sounds routed to it and the buses that feed it. It turns each change into a command for its
 * render node or a mix node; with no queue, the command runs at once. On the render side, each
 * bus's own mix node gathers its sounds. Its EffectBusNode pulls that mix, runs the chain in order
 * and blends wet with dry, and is itself an input of the node it feeds.
 */
#include "audio/EffectBus.h"

#include "audio/EngineGraph.h"
#include "audio/Log.h"

#include <cmath>
#include <cstring>

namespace Daz {

namespace {

float clampMix(float mix)
{
    // Written this way so that NaN lands on 0 along with negative values.
    if (!(mix > 0.0f)) return 0.0f;
    return mix > 1.0f ? 1.0f : mix;
}

// out := dry cos(m pi/2) + wet sin(m pi/2), into `wet`.
template <typename S> void blend(const Kernels<S>& kernels, S* wet, const S* dry, float mix, int samples)
{
    // Equal-power weights: m = 0 gives wet 0 and dry 1, m = 0.5 gives about 0.707 to each, and m =
    // 1 gives wet 1 and dry 0.
    const float c = std::cos(mix * 3.14159265f);
    kernels.weightedSum(wet, std::sqrt(0.5f - 0.5f * c), dry, std::sqrt(0.5f + 0.5f * c), samples);
}

// A copy of `from` in a fresh pool buffer; empty when the pool has none.
template <typename S> MixBuffer copyOf(const Kernels<S>& kernels, const MixBuffer& from, int samples)
{
    MixBuffer copy = RenderContext::get().pool->acquire();
    if (copy) kernels.copy(from.samples<S>(), copy.samples<S>(), samples);
    return copy;
}

} // namespace

void Effect::setWetDryMix(float mix)
{
    m_mix = clampMix(mix);
}

// ---- the render node

EffectBusNode::~EffectBusNode()
{
    removeAll();
}

void EffectBusNode::execute(int command, CommandArg first, CommandArg)
{
    switch (command) {
    case kAddEffect:
        addEffect(first.to<Effect>());
        break;
    case kRemoveEffect:
        removeEffect(first.to<Effect>());
        break;
    case kRemoveAll:
        removeAll();
        break;
    case kReset:
        resetAll();
        break;
    case kSetBypassed: {
        const bool bypassed = first.i != 0;
        // Effects are reset only as bypass turns on, so they resume from a cleared state when it
        // is lifted. A repeated bypass command resets nothing.
        if (bypassed && !m_bypassed) resetAll();
        m_bypassed = bypassed;
        break;
    }
    case kSetWetDryMix:
        m_mix = clampMix(first.f);
        break;
    default:
        break;
    }
}

void EffectBusNode::addEffect(Effect* effect)
{
    if (!effect) return;
    // An effect sits in one node's chain at a time. It leaves its old node and is cleared before
    // joining the end of this chain.
    if (effect->m_node) effect->m_node->removeEffect(effect);
    effect->reset();
    effect->m_node = this;
    m_effects.pushBack(effect);
}

void EffectBusNode::removeEffect(Effect* effect)
{
    if (!effect || effect->m_node != this) return;
    m_effects.remove(effect);
    effect->m_node = nullptr;
}

void EffectBusNode::removeAll()
{
    while (Effect* effect = m_effects.getFirst()) removeEffect(effect);
}

void EffectBusNode::resetAll()
{
    for (Effect* effect = m_effects.getFirst(); effect; effect = effect->m_nextEffect) effect->reset();
}

MixBuffer EffectBusNode::render(int frames, bool followUp, bool& followUpDue)
{
    return process<float>(frames, followUp, followUpDue);
}

MixBuffer EffectBusNode::renderFixed(int frames, bool followUp, bool& followUpDue)
{
    return process<Fixed>(frames, followUp, followUpDue);
}

template <typename S> MixBuffer EffectBusNode::process(int frames, bool followUp, bool& followUpDue)
{
    MixBuffer in = m_input ? m_input->renderAs<S>(frames, followUp, followUpDue) : MixBuffer();
    // The reset runs on the first silent block after sound only, since m_producing records whether
    // the last block had any.
    if (!in) {
        // The effects' tails end with the input.
        if (m_producing) resetAll();
        m_producing = false;
        return MixBuffer();
    }
    m_producing = true;
    // A bus mix under 0.01 counts as fully dry, so the input passes on untouched.
    if (m_bypassed || !m_effects.getFirst() || m_mix < 0.01f) return in;

    const Kernels<S>& kernels = RenderContext::get().kernels<S>();
    const int samples = 2 * frames;
    // Without a buffer for the dry copy the chain's output is taken unblended.
    MixBuffer busDry = m_mix < 0.99f ? copyOf(kernels, in, samples) : MixBuffer();
    MixBuffer block = std::move(in);
    for (Effect* effect = m_effects.getFirst(); effect; effect = effect->m_nextEffect) {
        if (effect->isBypassed()) continue;
        const float mix = effect->getWetDryMix();
        // Each stage blends against its own input. That input is copied before the effect runs,
        // since an in-place effect writes over the block.
        MixBuffer dry = mix < 0.99f ? copyOf(kernels, block, samples) : MixBuffer();
        if (effect->isInPlace()) {
            effect->process(block.samples<S>(), block.samples<S>(), samples);
        } else {
            MixBuffer out = RenderContext::get().pool->acquire();
            // With no pool buffer for its output, the effect is skipped and the block passes on
            // unchanged.
            if (!out) continue;
            effect->process(block.samples<S>(), out.samples<S>(), samples);
            block = std::move(out);
        }
        if (dry) blend(kernels, block.samples<S>(), dry.samples<S>(), mix, samples);
    }
    // The bus mix is applied last, against the input as it entered the chain.
    if (busDry) blend(kernels, block.samples<S>(), busDry.samples<S>(), m_mix, samples);
    return block;
}

// ---- the program-side bus

EffectBus::EffectBus(bool global) : m_global(global), m_node(&m_input)
{
    // A non-global bus starts as an input of the graph root; the constructor does not add the
    // global bus anywhere.
    if (!m_global) post(EngineGraph::get(), MixNode::kAddInput, static_cast<AudioNode*>(&m_node));
}

EffectBus::~EffectBus() = default;

void EffectBus::post(CommandObject* target, int command, CommandArg first, CommandArg second) const
{
    if (CommandQueue* queue = CommandQueue::get()) {
        queue->postCommand(target, command, first, second);
    } else if (target) {
        // Without an engine nothing renders, so the change can be made at once.
        target->execute(command, first, second);
    }
}

MixNode* EffectBus::feedNode() const
{
    if (m_output) return &m_output->m_input;
    return EngineGraph::get();
}

void EffectBus::addEffect(CkEffect* effect)
{
    Effect* own = static_cast<Effect*>(effect);
    if (!own) return;
    // An effect already on another bus is removed there first, which posts that bus's remove
    // command ahead of this add.
    if (own->m_bus == this) return;
    if (own->m_bus) own->m_bus->removeEffect(own);
    own->m_bus = this;
    m_effects.pushBack(own);
    post(&m_node, EffectBusNode::kAddEffect, static_cast<void*>(own));
}

void EffectBus::removeEffect(CkEffect* effect)
{
    Effect* own = static_cast<Effect*>(effect);
    if (!own || own->m_bus != this) return;
    m_effects.remove(own);
    own->m_bus = nullptr;
    post(&m_node, EffectBusNode::kRemoveEffect, static_cast<void*>(own));
}

void EffectBus::removeAllEffects()
{
    while (Effect* effect = m_effects.getFirst()) {
        m_effects.remove(effect);
        effect->m_bus = nullptr;
    }
    post(&m_node, EffectBusNode::kRemoveAll);
}

void EffectBus::setOutputBus(CkEffectBus* bus)
{
    EffectBus* output = static_cast<EffectBus*>(bus);
    if (m_global && output) {
        Log::error("Can't set the output on the global output effect bus");
        return;
    }
    if (output == this) {
        Log::error("Can't set effect bus's output to itself");
        return;
    }
    // A loop of buses would render itself without end.
    for (const EffectBus* up = output; up; up = up->m_output) {
        if (up == this) {
            Log::error("Can't set effect bus's output to one of its own input buses");
            return;
        }
    }
    if (output == m_output) return;
    // Leaving uses feedNode before m_output changes, so the remove reaches the node fed now. The
    // add then reaches the new output's input, or the graph root when the new output is null.
    leaveOutput();
    m_output = output;
    if (output) output->m_inputBuses.pushFront(this);
    post(feedNode(), MixNode::kAddInput, static_cast<AudioNode*>(&m_node));
}

void EffectBus::leaveOutput()
{
    post(feedNode(), MixNode::kRemoveInput, static_cast<AudioNode*>(&m_node));
    if (m_output) m_output->m_inputBuses.remove(this);
    m_output = nullptr;
}

void EffectBus::reset()
{
    post(&m_node, EffectBusNode::kReset);
}

void EffectBus::setBypassed(bool bypassed)
{
    m_bypassed = bypassed;
    post(&m_node, EffectBusNode::kSetBypassed, bypassed);
}

void EffectBus::setWetDryMix(float mix)
{
    m_mix = clampMix(mix);
    post(&m_node, EffectBusNode::kSetWetDryMix, m_mix);
}

void EffectBus::destroy()
{
    if (m_global) {
        Log::error("Can't destroy the global effect bus");
        return;
    }
    removeAllEffects();
    post(&m_input, MixNode::kWithdrawBuffer);
    // Leaves the node it feeds (the graph root or its output's input) for good.
    leaveOutput();
    while (EffectBusMember* member = m_members.getFirst()) {
        member->moveToBus(nullptr);
        // A member that stayed would keep pointing at a deleted bus.
        if (m_members.getFirst() == member) detach(member);
    }
    while (EffectBus* input = m_inputBuses.getFirst()) input->setOutputBus(nullptr);
    // Destruction is queued behind every command posted above, so the render side finishes with
    // the bus's nodes first.
    if (CommandQueue* queue = CommandQueue::get())
        queue->postDestroy(this);
    else
        delete this;
}

void EffectBus::attach(EffectBusMember* member)
{
    // A member belongs to one bus at a time and is detached from its old bus before joining the
    // end of this list.
    if (!member || member->m_memberBus == this) return;
    if (member->m_memberBus) member->m_memberBus->detach(member);
    member->m_memberBus = this;
    m_members.pushBack(member);
}

void EffectBus::detach(EffectBusMember* member)
{
    if (!member || member->m_memberBus != this) return;
    m_members.remove(member);
    member->m_memberBus = nullptr;
}

} // namespace Daz

CkEffectBus* CkEffectBus::createEffectBus()
{
    if (!Daz::EngineGraph::get()) return nullptr;
    return new Daz::EffectBus(false);
}

CkEffectBus* CkEffectBus::getGlobalEffectBus()
{
    Daz::EngineGraph* graph = Daz::EngineGraph::get();
    return graph ? graph->getGlobalBus() : nullptr;
}
