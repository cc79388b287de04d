/*
 * Runs a table of graphics offers through choose_compositing and compares each answer with the
 * expected mode. A mode the user named stands with or without a GPU, and GL forced to software
 * wins over direct rendering. Otherwise an X server needs direct rendering for hardware
 * compositing, while Wayland needs only a render node.
 */
#include "compositing/compositing_policy.hpp"

#include <gtest/gtest.h>

namespace {

using shell::Compositing;
using shell::GraphicsOffer;
using Server = GraphicsOffer::Server;

struct Case {
    const char* desktop;
    GraphicsOffer offer;
    Compositing expected;
};

TEST(CompositingChoice, FollowsWhatTheDesktopOffers) {
    // Offers are filled by position, so the order of the flags matters. The flags {false, false,
    // true, ..., false} give Software with X11 but Hardware with Wayland.
    const Case cases[] = {
        {"virtual X server, no GPU",
         {false, false, false, Server::X11, false},
         Compositing::Software},
        {"virtual X server on a machine with a GPU",
         {false, false, true, Server::X11, false},
         Compositing::Software},
        {"X server with direct rendering",
         {false, false, true, Server::X11, true},
         Compositing::Hardware},
        {"Wayland with a render node",
         {false, false, true, Server::Wayland, false},
         Compositing::Hardware},
        {"Wayland without any GPU",
         {false, false, false, Server::Wayland, false},
         Compositing::Software},
        {"GL forced to software", {false, true, true, Server::X11, true}, Compositing::Software},
        {"the user named a mode", {true, false, false, Server::X11, false}, Compositing::AsUserSet},
        {"the user named a mode on a GPU desktop",
         {true, false, true, Server::Wayland, true},
         Compositing::AsUserSet},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::choose_compositing(c.offer), c.expected) << c.desktop;
    }
}

} // namespace
