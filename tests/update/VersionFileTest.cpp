/*
 * Table-driven tests of reading a published version file, of deciding whether a version is
 * offered, and of which addresses count as download addresses. Each case writes the same temporary
 * file again, reads the keys of "Mirta" from it, and compares the result against our own "3.0.0".
 */
#include "update/VersionFile.h"
#include "TempWorkDir.h"

#include <gtest/gtest.h>

namespace {

// One version-file case: its text, the version and download address expected for "Mirta", and
// whether it is offered.
struct VersionCase
{
    const char* name;
    const char* file;
    const char* version; // read for "Mirta"
    const char* download;
    bool offered; // against our "3.0.0"
};

TEST(VersionFileTest, ReadsTheProgramsKeysAndOffersAnyOtherVersion)
{
    // Section and key names match without regard to case, and values are trimmed. A missing key,
    // another program's keys or a file that is not INI at all give an empty version, and an empty
    // version is never offered.
    const VersionCase cases[] = {
        {"newer", "[CurrentVersions]\nMirta=3.1.0\n[DownloadURL]\nMirta=https://example.test/m.zip\n", "3.1.0",
         "https://example.test/m.zip", true},
        {"same", "[CurrentVersions]\nMirta=3.0.0\n[DownloadURL]\nMirta=https://example.test/m.zip\n", "3.0.0",
         "https://example.test/m.zip", false},
        // Only inequality is tested: an older published version is offered too.
        {"older", "[CurrentVersions]\nMirta=2.9.9\n", "2.9.9", "", true},
        {"blanks and CRLF", "[CurrentVersions]\r\nMirta= 3.0.0 \r\n", "3.0.0", "", false},
        {"key case", "[currentversions]\nMIRTA=3.2\n", "3.2", "", true},
        {"empty value", "[CurrentVersions]\nMirta=\n", "", "", false},
        {"another program only", "[CurrentVersions]\nOther=9.9\n[DownloadURL]\nOther=http://x.test/\n", "", "", false},
        {"not an INI file", "<html><body>Not found</body></html>\n", "", "", false},
        {"empty file", "", "", "", false},
    };
    TempWorkDir work;
    for (const VersionCase& c : cases) {
        work.Write("curr_ver.tmp", QString::fromUtf8(c.file));
        const PublishedVersion published = ReadVersionFile(work.File("curr_ver.tmp"), "Mirta");
        EXPECT_EQ(published.version, c.version) << c.name;
        EXPECT_EQ(published.downloadUrl, c.download) << c.name;
        EXPECT_EQ(OffersNewVersion(published.version, "3.0.0"), c.offered) << c.name;
    }
}

TEST(VersionFileTest, OnlyWebAddressesAreDownloadAddresses)
{
    // Only http and https with a host pass, and the scheme is matched without regard to case.
    for (const char* url : {"http://example.test/mirta.zip", "https://example.test/", "HTTPS://Example.test/a"})
        EXPECT_TRUE(IsDownloadAddress(QUrl(url))) << url;
    for (const char* url : {"file:///etc/passwd", "ftp://example.test/mirta.zip", "javascript:alert(1)",
                            "smb://server/share/setup.exe", "mirta.zip", "http://", ""})
        EXPECT_FALSE(IsDownloadAddress(QUrl(url))) << url;
}

} // namespace
