/*
 * Keeps the list of joined windows, the stack of modal ones and the step source, and works out
 * from them which window the user is acting in. Windows come and go through Add and Remove; code
 * that may outlive a window holds its serial number and asks Find for it again. What a step source
 * throws goes to the listener as a failure instead of up to the caller.
 */
#include "Registry.hpp"

#include <algorithm>
#include <exception>
#include <utility>

namespace DG::detail {

Registry& Registry::Get() {
    // Deliberately leaked: panels owned by static objects of modules may be destroyed after this library's
    // own statics, and must still find the registry then.
    static Registry& registry = *new Registry;
    return registry;
}

Int64 Registry::Add(WindowState& window) {
    // Room is reserved first, so a failed allocation leaves the list unchanged and uses up no
    // number. Numbers only count up, so a serial kept from a destroyed window does not match a
    // later one.
    windows.reserve(windows.size() + 1);
    const Int64 serial = nextSerial++;
    windows.push_back(&window);
    return serial;
}

// Clears both lists, since a pointer left on the modal stack would let TopModal return a destroyed
// window.
void Registry::Remove(WindowState& window) noexcept {
    std::erase(windows, &window);
    std::erase(modalStack, &window);
}

WindowState* Registry::Find(Int64 serial) const {
    if (serial == 0)
        return nullptr;
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [serial](const WindowState* w) { return w->Serial() == serial; });
    return found == windows.end() ? nullptr : *found;
}

void Registry::PushModal(WindowState& window) {
    modalStack.push_back(&window);
}

void Registry::PopModal(WindowState& window) noexcept {
    std::erase(modalStack, &window);
}

WindowState* Registry::TopModal() const {
    return modalStack.empty() ? nullptr : modalStack.back();
}

WindowState* Registry::Front() const {
    if (WindowState* modal = TopModal())
        return modal;
    WindowState* front = nullptr;
    for (WindowState* window : windows) {
        // The comparison is strict, so of two open palettes with equal stamps the one that joined
        // first stays in front.
        if (window->Kind() == Driver::WindowKind::Palette && window->IsOpen() &&
            (front == nullptr || window->frontStamp > front->frontStamp))
            front = window;
    }
    return front;
}

void Registry::ProcessPendingCloses() {
    // A close handler may open or destroy windows, so walk a copy and look each one up again.
    std::vector<Int64> serials;
    serials.reserve(windows.size());
    for (const WindowState* window : windows)
        serials.push_back(window->Serial());
    for (const Int64 serial : serials) {
        if (WindowState* window = Find(serial))
            window->ProcessPendingClose();
    }
}

bool Registry::NextStep() {
    const std::shared_ptr<Driver::StepSource> source = stepSource;
    if (!source || !*source)
        return false;
    try {
        return (*source)();
    } catch (const std::exception& e) {
        ReportFailure(std::string("the step source threw: ") + e.what());
    } catch (...) {
        ReportFailure("the step source threw an unknown exception");
    }
    return false;
}

Driver::Listener* Registry::SetListener(Driver::Listener* newListener) {
    return std::exchange(listener, newListener);
}

Driver::StepSource Registry::SetStepSource(Driver::StepSource newSource) {
    const std::shared_ptr<Driver::StepSource> previous =
        std::exchange(stepSource, std::make_shared<Driver::StepSource>(std::move(newSource)));
    // Hands back a copy instead of moving the function out, as the previous source may be the one
    // now running.
    return previous ? *previous : Driver::StepSource();
}

void Registry::ReportFailure(const std::string& what) noexcept {
    TellListener([&what](Driver::Listener& l) { l.Failure(what); });
}

} // namespace DG::detail
