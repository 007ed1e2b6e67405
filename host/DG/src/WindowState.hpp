// What the toolkit keeps of every window it shows: a panel that loaded, or an open alert.
#pragma once

#include <DG/Driver.hpp>
#include <DG/WindowModel.hpp>

#include <GSRoot/Definitions.hpp>

#include <string>

namespace DG::detail {

class WindowState {
public:
    WindowState(Driver::WindowKind kind, Int16 id, std::string title);
    virtual ~WindowState();

    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;

    Driver::WindowKind Kind() const { return kind; }
    Int16 Id() const { return id; }
    const std::string& Title() const { return title; }
    Int64 Serial() const { return serial; }

    // Joins the toolkit's window list; Leave (also run by the destructor) takes it out again.
    void Join();
    void Leave() noexcept;

    // `palette 31000 "Quillmere"`: how messages name the window.
    std::string Name() const;

    // Open means the user can see it: a palette shown, a modal dialog running, an alert up.
    virtual bool IsOpen() const = 0;
    virtual Driver::Size GetSize() const = 0;
    // What the user sees of the window right now (<DG/WindowModel.hpp>).
    virtual Driver::WindowModel Model() const = 0;
    // Handles a close request that was posted and can be handled now; the default has none.
    virtual void ProcessPendingClose() {}

    // The time the window last came to the front, for finding the front palette.
    Int64 frontStamp = 0;

private:
    Driver::WindowKind kind;
    Int16 id;
    std::string title;
    Int64 serial = 0; // 0 while not in the window list
};

} // namespace DG::detail
