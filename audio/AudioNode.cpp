/*
 * Links audio nodes into mix nodes through an intrusive doubly linked list held in each node's
 * m_outputMix, m_prevInput and m_nextInput, so a node feeds one mix at most and leaves it when
 * destroyed. A mix node renders its inputs in list order and sums them into the first non-empty
 * block. It takes its own buffer from the pool in the shared render context and lends it while
 * rendering. It stops adding inputs once the render timer passes the budget. Commands reach a mix
 * node through execute, which maps them to adding, removing and withdrawing its buffer.
 */
#include "audio/AudioNode.h"

#include "audio/Log.h"
#include "audio/Thread.h"

#include <atomic>
#include <chrono>

namespace Daz {

namespace {

// The budget warning is written at most this often.
constexpr auto kBudgetWarningPeriod = std::chrono::milliseconds(500);
// Half of the minimum keeps the subtraction from now in range, and it makes the first over-budget
// check always pass the period.
constexpr std::int64_t kNeverWarned = INT64_MIN / 2;
std::atomic<std::int64_t> g_lastBudgetWarning{kNeverWarned};

} // namespace

RenderContext& RenderContext::get()
{
    // A function-local static is built on the first call, and the same one is shared by the whole
    // process.
    static RenderContext context;
    return context;
}

void RenderContext::useKernels(bool simd)
{
    // The float and fixed kernel sets are switched together, so both render paths use the same
    // kind.
    floatKernels = simd ? &simdFloatKernels() : &plainFloatKernels();
    fixedKernels = simd ? &simdFixedKernels() : &plainFixedKernels();
}

AudioNode::~AudioNode()
{
    // Unhooking here keeps the mix's list free of a pointer to a destroyed node.
    if (m_outputMix) m_outputMix->removeInput(this);
}

MixNode::MixNode()
{
    // Without a pool the buffer stays null, and mix tries again to allocate it once a pool exists.
    if (MixBufferPool* pool = RenderContext::get().pool) m_buffer = pool->allocBuffer();
}

MixNode::~MixNode()
{
    while (m_firstInput) removeInput(m_firstInput);
    // Normally withdrawn by command before the node goes; at shutdown nothing renders any more.
    withdrawBuffer();
    // The buffer is withdrawn from the pool first, so the pool no longer holds it when it is
    // freed.
    Memory::free(m_buffer);
}

void MixNode::execute(int command, CommandArg first, CommandArg)
{
    switch (command) {
    case kAddInput:
        addInput(first.to<AudioNode>());
        break;
    case kRemoveInput:
        removeInput(first.to<AudioNode>());
        break;
    case kWithdrawBuffer:
        withdrawBuffer();
        break;
    default:
        break;
    }
}

void MixNode::addInput(AudioNode* input)
{
    // Null is ignored, and so is the node itself, so a mix cannot feed itself.
    if (!input || input == this) return;
    // A node already feeding another mix is taken out of that one first.
    if (input->m_outputMix) input->m_outputMix->removeInput(input);
    input->m_outputMix = this;
    input->m_prevInput = nullptr;
    input->m_nextInput = m_firstInput;
    if (m_firstInput) m_firstInput->m_prevInput = input;
    // New inputs go to the front, so the newest renders first.
    m_firstInput = input;
}

void MixNode::removeInput(AudioNode* input)
{
    // Only this mix's own inputs are removed, so removing one a second time does nothing.
    if (!input || input->m_outputMix != this) return;
    if (input->m_prevInput)
        input->m_prevInput->m_nextInput = input->m_nextInput;
    else
        m_firstInput = input->m_nextInput;
    if (input->m_nextInput) input->m_nextInput->m_prevInput = input->m_prevInput;
    input->m_outputMix = nullptr;
    input->m_prevInput = nullptr;
    input->m_nextInput = nullptr;
}

void MixNode::withdrawBuffer()
{
    // The flag makes withdrawal happen once per lending.
    if (!m_lent) return;
    if (MixBufferPool* pool = RenderContext::get().pool) pool->withdraw(m_buffer);
    m_lent = false;
}

int MixNode::getInputCount() const
{
    int count = 0;
    for (const AudioNode* input = m_firstInput; input; input = input->m_nextInput) ++count;
    return count;
}

MixBuffer MixNode::render(int frames, bool followUp, bool& followUpDue)
{
    return mix<float>(frames, followUp, followUpDue);
}

MixBuffer MixNode::renderFixed(int frames, bool followUp, bool& followUpDue)
{
    return mix<Fixed>(frames, followUp, followUpDue);
}

void MixNode::resetBudgetWarning()
{
    g_lastBudgetWarning = kNeverWarned;
}

bool MixNode::isOverBudget() const
{
    const RenderContext& context = RenderContext::get();
    // Without a timer the budget is never exceeded.
    if (!context.renderTimer) return false;
    const float elapsed = context.renderTimer->getElapsedMs();
    if (elapsed <= context.budgetMs) return false;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    // When the last warning came at 1000 ms and the time is now 1300 ms, nothing is logged, but
    // the node is still reported over budget.
    if (now - g_lastBudgetWarning.load() >= kBudgetWarningPeriod.count()) {
        g_lastBudgetWarning = now;
        Log::warning("Audio rendering is taking too long (%f ms); some sounds will not be played.",
                     static_cast<double>(elapsed));
    }
    return true;
}

template <typename S> MixBuffer MixNode::mix(int frames, bool followUp, bool& followUpDue)
{
    MixBufferPool* pool = RenderContext::get().pool;
    if (!pool) return MixBuffer();
    if (!m_buffer) {
        m_buffer = pool->allocBuffer();
        if (!m_buffer) Log::error("Could not allocate mix buffer");
    }
    // The buffer is lent to the pool at most once until it is withdrawn.
    if (m_buffer && !m_lent) m_lent = pool->lend(m_buffer);

    const Kernels<S>& kernels = RenderContext::get().kernels<S>();
    MixBuffer sum;
    for (AudioNode* input = m_firstInput; input;) {
        // The budget is checked only once a block has been summed, so the first input that renders
        // is always mixed.
        if (sum && isOverBudget()) break;
        MixBuffer block = input->renderAs<S>(frames, followUp, followUpDue);
        if (block) {
            if (!sum)
                sum = std::move(block);
            else
                kernels.add(sum.samples<S>(), block.samples<S>(), 2 * frames);
        }
        // Read after rendering: a node that ended may have put its next sound
        // at the front, which the follow-up pass renders.
        input = input->m_nextInput;
    }
    // When no input produced a block, the answer is an empty buffer.
    return sum;
}

} // namespace Daz
