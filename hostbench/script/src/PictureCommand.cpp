/*
 * Draws the window that a command targets into a file, at the scale set in the runner's options
 * and with the path resolved by the state. A PictureError becomes a Failure, and the note follows
 * only a successful write.
 */
#include "PictureCommand.hpp"

#include "Windows.hpp"

#include <DG/Picture.hpp>

namespace Script {

void Picture(Runner::State& state, const Command& command) {
    const DG::Driver::WindowRef window = ExistingTargetWindow(command, "draw");
    const std::string& file = command.args[0].text;
    try {
        const DG::Driver::PictureOptions options{state.options.pictureScale};
        DG::Driver::WritePicture(DG::Driver::DrawWindow(window.Model(), options), state.Resolve(file));
    } catch (const DG::Driver::PictureError& error) {
        throw Failure(error.what());
    }
    state.Note("picture of " + WindowName(window) + " in " + Bench::Quoted(file));
}

} // namespace Script
