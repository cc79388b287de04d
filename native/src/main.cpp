/*
 * Hands the process over to run(), which does not return.
 */
#include "run.hpp"

int main() {
    assistant::run();
}
