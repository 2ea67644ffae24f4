/*
 * Passes engine calls on to the processor and keeps the notes. In a process call, mailbox
 * delivery, rendering and meter service run in that order, while prepare, tempo, side-chain,
 * latency and meter ticks reach the processor directly. Notes live in two places that have to
 * agree: a map by id that owns them, and a list of ids in the order they were added or loaded.
 * Adding, removing, clearing and loading therefore change both.
 */
#include "product/QorsSetup.h"

#include "dsp/block/ScopedFlushDenormals.h"
#include "dsp/effect/TPublicEffect.h"

#include <algorithm>
#include <limits>

// The mailbox is built from the processor member, which is declared before it and so already holds
// the pointer; the wrapper parameter is null by then. Changing the member order in the class would
// break this.
QorsSetup::QorsSetup(std::unique_ptr<qx::Effect> effectCopy, std::unique_ptr<TPublicEffect> wrapper,
                     int processorRowCount)
    : effect(std::move(effectCopy))
    , processor(std::move(wrapper))
    , mailbox(*processor, processorRowCount)
{
}

// Defined here because the header only forward-declares TPublicEffect, and the unique_ptr needs
// the full type to delete it.
QorsSetup::~QorsSetup() = default;

//==============================================================================
void QorsSetup::process(float* const* outputs, float* const* inputs, int numSamples)
{
    const ScopedFlushDenormals flush;
    // Delivered before rendering, so that changes already waiting can take effect in this block
    // and not the next.
    mailbox.deliver();
    processor->process(outputs, inputs, numSamples);
    mailbox.serviceMeters();
}

void QorsSetup::prepare(int numInputChannels, int numOutputChannels, float rate)
{
    processor->prepare(numInputChannels, numOutputChannels, rate);
}

void QorsSetup::setSideChainChannels(int numChannels)
{
    // A wider side chain is cut to two channels: 6 becomes 2, while 1 and 0 stay as they are.
    processor->setSideChainInputs(std::min(numChannels, 2));
}

void QorsSetup::setTempo(float beatsPerMinute)
{
    processor->setTempo(beatsPerMinute);
}

int QorsSetup::getLatencySamples(int hostBlockSize)
{
    return processor->getLatency(hostBlockSize);
}

float QorsSetup::setParameter(const qx::ParameterAddress&, int engineIndex, float value)
{
    // The active switch is no processor row, so it takes its own way through the mailbox. The
    // value is reduced to on or off and returned in that form: 0.5 gives 1.0, 0.49 gives 0.0.
    if (engineIndex == activeEngineIndex)
    {
        const bool active = value >= 0.5f;
        mailbox.setActive(active);
        return active ? 1.0f : 0.0f;
    }
    return mailbox.setParameter(engineIndex, value);
}

void QorsSetup::tickMeters(int elapsedMs)
{
    processor->tickMeters(elapsedMs);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> QorsSetup::createXml()
{
    auto xml = std::make_unique<juce::XmlElement>("setup");
    auto* list = xml->createNewChildElement("scribbles");
    // Built from the last note back, each in front of the others: appending walks the whole list every time.
    for (auto entry = scribbles.rbegin(); entry != scribbles.rend(); ++entry)
    {
        // The map is sorted by id, so the notes are written in rising id order and not in list
        // order. Notes listed as 5, 2 are saved as 2, 5 and come back in that order.
        const auto& [id, note] = *entry;
        auto* child = new juce::XmlElement("scribble");
        // The list owns the child from here on; the raw pointer stays usable for the attributes
        // below.
        list->prependChildElement(child);
        child->setAttribute("id", id);
        child->setAttribute("text", note->text);
        child->setAttribute("x", note->position.x);
        child->setAttribute("y", note->position.y);
        child->setAttribute("height", static_cast<double>(note->height));
    }
    return xml;
}

void QorsSetup::loadScribblesFromXml(const juce::XmlElement& element)
{
    // The id counter only grows, so that a note of an earlier state never shares an id with a new one.
    scribbles.clear();
    scribbleOrder.clear();
    const auto* list = element.getChildByName("scribbles");
    if (list == nullptr)
        return;
    for (const auto* child : list->getChildWithTagNameIterator("scribble"))
    {
        if (!child->hasAttribute("id"))
            continue;
        auto note = std::make_unique<ScribbleData>();
        note->id = child->getIntAttribute("id", 0);
        note->text = child->getStringAttribute("text");
        note->height = static_cast<float>(child->getDoubleAttribute("height", 0));
        note->position = {child->getIntAttribute("x", 0), child->getIntAttribute("y", 0)};
        // A repeated id: the later note wins, and is listed once.
        if (scribbles.count(note->id) != 0)
            scribbleOrder.erase(std::remove(scribbleOrder.begin(), scribbleOrder.end(), note->id), scribbleOrder.end());
        scribbleOrder.push_back(note->id);
        // With the counter at 3, a note with id 7 moves it to 8, and a following id 2 leaves it at
        // 8.
        nextScribbleId = std::max(nextScribbleId, juce::int64(note->id) + 1);
        const int id = note->id;
        scribbles[id] = std::move(note);
    }
}

int QorsSetup::addScribble(const juce::String& text, juce::Point<int> position, float height)
{
    auto note = std::make_unique<ScribbleData>();
    note->id = takeScribbleId();
    note->text = text;
    note->position = position;
    note->height = height;
    const int id = note->id;
    scribbles[id] = std::move(note);
    scribbleOrder.push_back(id);
    return id;
}

int QorsSetup::takeScribbleId()
{
    // The largest id is still handed out here and leaves the counter one above it, so later calls
    // go to the search below. There, with ids 1 and 2 in use, the result is 3, and the id of a
    // removed note can return.
    if (nextScribbleId <= std::numeric_limits<int>::max())
        return static_cast<int>(nextScribbleId++);
    // A note holds the largest id: the lowest free one is taken instead.
    int id = 1;
    while (scribbles.count(id) != 0)
        ++id;
    return id;
}

bool QorsSetup::removeScribble(int id)
{
    if (scribbles.erase(id) == 0)
        return false;
    scribbleOrder.erase(std::remove(scribbleOrder.begin(), scribbleOrder.end(), id), scribbleOrder.end());
    return true;
}

void QorsSetup::clearScribbles()
{
    // The id counter is left alone, so ids handed out before are not started over.
    scribbles.clear();
    scribbleOrder.clear();
}

ScribbleData* QorsSetup::getScribble(int id) const
{
    // The map keeps ownership. The pointer stays good while other notes come and go, until this
    // note is removed or the notes are cleared or reloaded.
    const auto found = scribbles.find(id);
    return found != scribbles.end() ? found->second.get() : nullptr;
}
