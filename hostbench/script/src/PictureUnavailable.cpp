// `picture` in a build without pictures: the command fails with the reason.
#include "PictureCommand.hpp"

#include <Bench/NotInThisBuild.hpp>

namespace Script {

void Picture(Runner::State&, const Command&) {
    throw Failure(Bench::NotInThisBuild(QMR_PICTURES_MISSING));
}

} // namespace Script
