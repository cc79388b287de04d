/*
 * Checks the folder rule on made-up status records, so the test needs neither real folders nor
 * root rights. Each case gives a mode and an owner, judged for user 1000, and the refusal
 * expected, if any.
 */
#include "bridge/web_process_folder.hpp"

#include <gtest/gtest.h>

namespace {

struct stat status_of(mode_t mode, uid_t owner) {
    struct stat status {};
    status.st_mode = mode;
    status.st_uid = owner;
    return status;
}

TEST(UntrustedFolder, OnlyTheUsersOrRootsFolderThatNobodyElseMayWriteIn) {
    constexpr uid_t user = 1000;
    struct Case {
        mode_t mode;
        uid_t owner;
        const char* refusal; // nullptr: trusted
    };
    // Write permission for the group (0775) or for others (0757) is enough to refuse, whoever the
    // owner is. The sticky bit of 01777 does not excuse it.
    const Case cases[] = {
        {S_IFDIR | 0755, user, nullptr},
        {S_IFDIR | 0755, 0, nullptr},
        {S_IFDIR | 0700, user, nullptr},
        {S_IFDIR | 0755, 1001, "it belongs to another user"},
        {S_IFDIR | 0775, user, "others may write in it"},
        {S_IFDIR | 0757, 0, "others may write in it"},
        {S_IFDIR | 01777, 0, "others may write in it"},
        {S_IFREG | 0755, user, "it is not a folder"},
    };
    for (const Case& c : cases) {
        const auto refusal = shell::untrusted_folder(status_of(c.mode, c.owner), user);
        if (c.refusal) {
            EXPECT_EQ(refusal, c.refusal) << std::oct << c.mode << " " << c.owner;
        } else {
            EXPECT_FALSE(refusal) << std::oct << c.mode << " " << c.owner << ": " << *refusal;
        }
    }
}

} // namespace
