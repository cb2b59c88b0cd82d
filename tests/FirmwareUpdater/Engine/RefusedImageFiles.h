#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace OV::Testing {

// Image paths that the system refuses in each way: nothing there, a file this user may not read, a file in
// a folder it may not search, a link that leads to itself. Each file holds a whole image. Root reads and
// searches whatever the permissions say: a test of them runs as another user (TestSupport::RanAgainAsUser).
class RefusedImageFiles {
public:
    RefusedImageFiles() {
        TestSupport::WriteFileText(m_folder / "unreadable.led", "000141");
        ::chmod((m_folder / "unreadable.led").c_str(), 0);
        ::mkdir((m_folder / "closed").c_str(), 0700);
        TestSupport::WriteFileText(m_folder / "closed/image.led", "000141");
        ::chmod((m_folder / "closed").c_str(), 0);
        ::symlink("loop.led", (m_folder / "loop.led").c_str());
    }
    ~RefusedImageFiles() { ::chmod((m_folder / "closed").c_str(), 0700); }
    RefusedImageFiles(const RefusedImageFiles&) = delete;
    RefusedImageFiles& operator=(const RefusedImageFiles&) = delete;

    WString Missing() const { return Path("missing.led"); }
    WString Unreadable() const { return Path("unreadable.led"); }
    WString BehindAClosedFolder() const { return Path("closed/image.led"); }
    WString Loop() const { return Path("loop.led"); }

private:
    WString Path(const std::string& name) const { return WString((m_folder / name).c_str()); }

    TestSupport::TemporaryFolder m_folder;
};

} // namespace OV::Testing
