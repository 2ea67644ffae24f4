#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace qx
{

// Lets an object other than the component paint it.
class PaintableWithDelegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void paintComponent(juce::Component& component, juce::Graphics& g) = 0;
    };

    virtual ~PaintableWithDelegate() = default;

    Delegate* paintDelegate = nullptr;
};

class PaintableComponent : public juce::Component, public PaintableWithDelegate
{
public:
    using juce::Component::Component;
    void paint(juce::Graphics& g) override;
};

// A panel that keeps its children in a tree of "/"-separated component-name paths, so that a child can be added
// under another child, found by path and removed with its own children. Each child keeps its path in the property
// "qx_componentPath".
class ComponentContainer : public PaintableComponent
{
public:
    ComponentContainer(const juce::String& name, bool removeChildrenOnDestruction, bool deleteChildrenOnDestruction);

    // The constructor's flags, by name.
    static constexpr bool removesChildren = true;
    static constexpr bool deletesChildren = true;
    ~ComponentContainer() override;

    // With a parent path that names no child, nothing is added.
    void addComponent(juce::Component* component, bool visible, const juce::String& parentPath = {});
    // Null when the component is not registered here; otherwise the component, or null once deleted.
    juce::Component* removeComponent(juce::Component* component, bool deleteComponent, bool deleteChildren);
    juce::Component* findComponent(const juce::String& path) const;
    void removeAllComponents(bool deleteComponents);

    static const juce::Identifier pathProperty;

private:
    struct Child
    {
        Child* parent = nullptr;
        std::map<juce::String, std::unique_ptr<Child>> children;
        juce::String name;
        juce::Component* component = nullptr;
    };

    Child* findChild(const juce::String& path) const;
    void clearChildren(Child& node, bool deleteComponents);
    void unlink(Child& node);

    bool removeChildrenOnDestruction = false;
    bool deleteChildrenOnDestruction = false;
    std::unique_ptr<Child> root;
};

} // namespace qx
