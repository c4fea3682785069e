// The sign-in service's own certificate: made for every name its clients reach it at, kept
// while it names them all, made anew (keeping its old names) when one is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "server/Certificate.h"
#include "server/PublicAddress.h"

namespace server::testing {
namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Files {
    // This has to stay the first member: members are initialised in the order they are declared,
    // and both paths are built from it.
    TempDir dir;
    std::string cert = dir.path() + "/cert.pem";
    std::string key = dir.path() + "/key.pem";

    bool ensure(const std::vector<std::string>& hosts, bool* made = nullptr) {
        // For calls that should succeed; a failure is reported with its reason. The optional flag
        // tells a newly made certificate from one that was kept.
        std::string error;
        const bool ok = ensureCertificate(cert, key, hosts, error, made);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
};

TEST(CertificateTest, NamesLoopbackAndEveryHostClientsReachTheServiceAt) {
    Files f;
    bool made = false;
    ASSERT_TRUE(f.ensure({"lan.example", "192.168.1.5", "fd00::5"}, &made));
    EXPECT_TRUE(made);
    for (const char* name : {"localhost", "127.0.0.1", "lan.example", "192.168.1.5", "fd00::5"})
        EXPECT_TRUE(certificateNames(f.cert, name)) << name;
    EXPECT_FALSE(certificateNames(f.cert, "other.example"));
    EXPECT_FALSE(certificateNames(f.cert, "192.168.1.6"));
    struct stat key {};
    ASSERT_EQ(::stat(f.key.c_str(), &key), 0);
    // The mask leaves only the permission bits; st_mode also holds the file type.
    EXPECT_EQ(key.st_mode & 0777, 0600u) << "the private key is its owner's alone";
}

TEST(CertificateTest, IsKeptWhileItNamesEveryHostAndMadeAnewWithItsOldNamesWhenOneIsMissing) {
    Files f;
    ASSERT_TRUE(f.ensure({"a.example"}));
    const std::string first = contents(f.cert);
    // Starts as true, so the check below passes only if the call sets it to false. An empty host
    // list still asks for the loopback names, which the certificate already has.
    bool made = true;
    ASSERT_TRUE(f.ensure({}, &made));
    EXPECT_FALSE(made);
    ASSERT_TRUE(f.ensure({"a.example", "127.0.0.1"}, &made));
    EXPECT_FALSE(made);
    EXPECT_EQ(contents(f.cert), first);

    // Another server over the same files is reached at another name: both names stay good.
    ASSERT_TRUE(f.ensure({"b.example"}, &made));
    EXPECT_TRUE(made);
    EXPECT_NE(contents(f.cert), first);
    // a.example was not asked for this time; it has to be carried over from the old certificate.
    for (const char* name : {"localhost", "127.0.0.1", "a.example", "b.example"})
        EXPECT_TRUE(certificateNames(f.cert, name)) << name;
}

// Whatever a stopped write or a stray edit left, the next start makes a pair that works.
TEST(CertificateTest, ADamagedCertificateOrAMissingOrForeignKeyIsMadeAnew) {
    enum class Fault { DamagedCertificate, NoKey, ForeignKey };
    for (const Fault fault : {Fault::DamagedCertificate, Fault::NoKey, Fault::ForeignKey}) {
        SCOPED_TRACE(static_cast<int>(fault));
        Files f;
        ASSERT_TRUE(f.ensure({}));
        if (fault == Fault::DamagedCertificate) {
            std::ofstream(f.cert, std::ios::trunc) << "-----BEGIN CERTIFICATE-----\nnot one\n";
        } else if (fault == Fault::NoKey) {
            std::remove(f.key.c_str());
        } else {
            Files other;
            ASSERT_TRUE(other.ensure({}));
            // This key is well formed but belongs to another certificate, so the fault shows only
            // when the two files are compared with each other.
            std::ofstream(f.key, std::ios::trunc) << contents(other.key);
        }
        bool made = false;
        ASSERT_TRUE(f.ensure({}, &made));
        EXPECT_TRUE(made);
        EXPECT_TRUE(certificateNames(f.cert, "localhost"));
        // Loading both files into a TLS server shows that the key fits the certificate, which the
        // name check alone cannot.
        HttpServer https(HttpLimits{}, 1);
        std::string error;
        EXPECT_TRUE(https.useTls(f.cert, f.key, error)) << error;
    }
}

// A name goes into the certificate's own text; one that is not a host could add others.
TEST(CertificateTest, RefusesANameThatIsNoHostNameOrAddress) {
    for (const char* bad : {"", "a,DNS:evil.example", "bad name", "-lead.example", "a..b",
                            "tail-.example", "x\nDNS:evil.example", "IP:1.2.3.4", "under_score"}) {
        // A new directory for each name means that a certificate found below could only come from
        // this call.
        Files f;
        std::string error;
        // Called directly, because the helper in Files counts a refusal as a test failure.
        EXPECT_FALSE(ensureCertificate(f.cert, f.key, std::vector<std::string>{bad}, error)) << bad;
        EXPECT_NE(error.find("not a host name or IP address"), std::string::npos) << error;
        EXPECT_FALSE(std::ifstream(f.cert).good()) << "nothing written for " << bad;
    }
    for (const char* good : {"localhost", "lan-1.example", "10.0.0.1", "::1", "a1"})
        EXPECT_TRUE(certifiableName(good)) << good;
}

TEST(CertificateTest, TheHostsComeFromTheBoundHostAndAnHttpsPublicAddress) {
    const struct {
        const char* host;
        const char* publicUrl;
        std::vector<std::string> hosts;
    } cases[] = {
        {"127.0.0.1", "", {"127.0.0.1"}},
        {"0.0.0.0", "", {}},
        {"0.0.0.0", "https://lb.example:9443", {"lb.example"}},
        {"::", "https://[fd00::1]:8443", {"fd00::1"}},
        {"192.168.1.5", "http://lb.example", {"192.168.1.5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(certificateHosts(c.host, c.publicUrl), c.hosts) << c.host << " " << c.publicUrl;
}

}  // namespace
}  // namespace server::testing
