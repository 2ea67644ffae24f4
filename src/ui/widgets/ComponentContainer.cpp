/*
 * Keeps a tree of named nodes beside JUCE's own component hierarchy. Adding a component attaches
 * it to its parent component, creates a node for it and writes the node's path into the
 * component's properties; removal reads that path back to find the node. Nodes are owned by their
 * parent's map, while components are plain pointers that are deleted only when the caller or the
 * destructor flag asks for it. The root node stands for the container itself, and lookups and
 * removals from outside never hand it out.
 */
#include "ui/widgets/ComponentContainer.h"

#include <vector>

namespace qx
{

const juce::Identifier ComponentContainer::pathProperty{"qx_componentPath"};

void PaintableComponent::paint(juce::Graphics& g)
{
    if (paintDelegate != nullptr)
        paintDelegate->paintComponent(*this, g);
    else
        juce::Component::paint(g);
}

ComponentContainer::ComponentContainer(const juce::String& name, bool removeOnDestruction, bool deleteOnDestruction)
    : PaintableComponent(name)
    , removeChildrenOnDestruction(removeOnDestruction)
    , deleteChildrenOnDestruction(deleteOnDestruction)
    , root(std::make_unique<Child>())
{
    // With the container as the root's component, top-level children are added by the same code as
    // nested ones.
    root->component = this;
}

ComponentContainer::~ComponentContainer()
{
    // Without the first flag nothing is detached, and the delete flag has no effect.
    if (removeChildrenOnDestruction)
        clearChildren(*root, deleteChildrenOnDestruction);
}

ComponentContainer::Child* ComponentContainer::findChild(const juce::String& path) const
{
    // The path "a/b" goes from the root to "a" and then to "b". An empty path has no tokens and
    // yields the root, which is why callers test for it. Names need to be non-empty and free of
    // slashes to be found again.
    juce::StringArray tokens;
    tokens.addTokens(path, "/", "");
    Child* node = root.get();
    for (const auto& token : tokens)
    {
        const auto found = node->children.find(token);
        if (found == node->children.end())
            return nullptr;
        node = found->second.get();
    }
    return node;
}

void ComponentContainer::addComponent(juce::Component* component, bool visible, const juce::String& parentPath)
{
    if (component == nullptr)
        return;
    Child* parent = parentPath.isEmpty() ? root.get() : findChild(parentPath);
    if (parent == nullptr)
        return;

    if (visible)
        parent->component->addAndMakeVisible(component);
    else
        parent->component->addChildComponent(component);

    // Names are unique under one parent. A component whose name is taken is still shown by the
    // parent but gets no node and no path, so it can't be found or removed through this container.
    const auto name = component->getName();
    if (parent->children.count(name) > 0)
        return;

    auto child = std::make_unique<Child>();
    child->parent = parent;
    child->name = name;
    child->component = component;
    parent->children[name] = std::move(child);

    // Built from the leaf upwards: "knob" under "panel/row" becomes "row/knob", then
    // "panel/row/knob". The root's name is left out, to match findChild().
    juce::String path = name;
    for (const Child* up = parent; up != root.get(); up = up->parent)
        path = up->name + "/" + path;
    component->getProperties().set(pathProperty, path);
}

// Takes the node out of its parent and frees it with its subtree; components are never deleted here.
void ComponentContainer::unlink(Child& node)
{
    if (node.component != nullptr)
        node.component->getProperties().remove(pathProperty);
    // Erasing the map entry destroys the node, so the reference must not be used afterwards.
    if (node.parent != nullptr)
        node.parent->children.erase(node.name);
}

juce::Component* ComponentContainer::removeComponent(juce::Component* component, bool deleteComponent,
                                                     bool deleteChildren)
{
    if (component == nullptr)
        return nullptr;
    const auto path = component->getProperties()[pathProperty].toString();
    if (path.isEmpty())
        return nullptr;
    Child* child = findChild(path);
    // A stale path may now name another component's node; only the component's own node is removed.
    if (child == nullptr || child == root.get() || child->component != component)
        return nullptr;

    // Without deleteChildren the child nodes still vanish with this node below, but their
    // components stay attached to this component.
    if (deleteChildren)
        clearChildren(*child, true);
    if (auto* parent = component->getParentComponent())
        parent->removeChildComponent(component);
    // Has to come before the delete, because it still touches the component's properties.
    unlink(*child);

    if (deleteComponent)
    {
        delete component;
        return nullptr;
    }
    return component;
}

juce::Component* ComponentContainer::findComponent(const juce::String& path) const
{
    const Child* child = findChild(path);
    // An empty path finds the root and therefore gives null, not the container.
    return child != nullptr && child != root.get() ? child->component : nullptr;
}

void ComponentContainer::removeAllComponents(bool deleteComponents)
{
    clearChildren(*root, deleteComponents);
}

void ComponentContainer::clearChildren(Child& node, bool deleteComponents)
{
    if (node.children.empty())
        return;

    // The names are copied because unlink() erases entries from the map while the loop below runs.
    // They are walked in reverse name order, not in the order of adding.
    std::vector<juce::String> names;
    for (const auto& entry : node.children)
        names.push_back(entry.first);

    // No positioner may refer to a sibling that is about to go.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        if (auto* component = node.children[*name]->component)
            component->setPositioner(nullptr);

    for (auto name = names.rbegin(); name != names.rend(); ++name)
    {
        // Looked up afresh, so a name that has gone since the list was made is skipped.
        const auto found = node.children.find(*name);
        if (found == node.children.end())
            continue;
        Child& child = *found->second;
        clearChildren(child, deleteComponents);
        // Kept in a local because unlink() frees the node before the component is deleted.
        auto* component = child.component;
        if (component != nullptr)
            if (auto* parent = component->getParentComponent())
                parent->removeChildComponent(component);
        unlink(child);
        if (deleteComponents)
            delete component;
    }
}

} // namespace qx
