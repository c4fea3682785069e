#include "server/Certificate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace server {
namespace {

// The free function is a template argument, so the deleter holds no state. unique_ptr does not
// call it for null, which lets the code below wrap failed results directly.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

constexpr long kValidDays = 825;

// Runs an OpenSSL PEM writer, which returns 1 on success, against a memory buffer. The buffer
// keeps ownership of its bytes, so they are copied out before it is freed. An empty string means
// failure.
std::string pem(const std::function<int(BIO*)>& write) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) return {};
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    // X509_add_ext stores a copy, so ext still frees its own object; -1 appends at the end.
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

bool isIpAddress(const std::string& name) {
    // An in6_addr has room for either family's result. The parsed address itself is not used.
    in6_addr address{};
    return ::inet_pton(AF_INET, name.c_str(), &address) == 1 ||
           ::inet_pton(AF_INET6, name.c_str(), &address) == 1;
}

// The certificate's subject names, as its checks read them ("DNS:a,IP:b"). The names were
// checked by certifiableName, so none can carry a separator of this text.
std::string altNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += ',';
        text += isIpAddress(name) ? "IP:" : "DNS:";
        text += name;
    }
    return text;
}

CertPtr readCertificate(const std::string& path) {
    BioPtr bio(BIO_new_file(path.c_str(), "r"));
    // A missing file and one that does not parse both give null, which the caller treats as having
    // no certificate.
    return CertPtr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// The two files are written one after the other: a stop between them leaves a key that is
// not the certificate's, which the service could not use.
bool keyMatches(X509* cert, const std::string& keyPath) {
    BioPtr bio(BIO_new_file(keyPath.c_str(), "r"));
    const KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    return key && X509_check_private_key(cert, key.get()) == 1;
}

bool certificateNames(X509* cert, const std::string& name) {
    // Addresses and host names are looked up in different kinds of entry, so the name's form picks
    // the check.
    return isIpAddress(name) ? X509_check_ip_asc(cert, name.c_str(), 0) == 1
                             : X509_check_host(cert, name.data(), name.size(), 0, nullptr) == 1;
}

// The host names and addresses a certificate names, those a new one may name again.
std::vector<std::string> namesOf(X509* cert) {
    std::vector<std::string> names;
    auto* general =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    // A certificate without alternative names gives null here, and so an empty list.
    for (int i = 0; general != nullptr && i < sk_GENERAL_NAME_num(general); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(general, i);
        std::string name;
        if (g->type == GEN_DNS) {
            name.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(g->d.dNSName)),
                        static_cast<std::size_t>(ASN1_STRING_length(g->d.dNSName)));
        } else if (g->type == GEN_IPADD) {
            const int length = ASN1_STRING_length(g->d.iPAddress);
            char text[INET6_ADDRSTRLEN] = {};
            // The address is raw bytes whose length tells the family: 4 for IPv4, 16 for IPv6.
            // With another length the name stays empty.
            const int family = length == 4 ? AF_INET : length == 16 ? AF_INET6 : AF_UNSPEC;
            if (family != AF_UNSPEC &&
                ::inet_ntop(family, ASN1_STRING_get0_data(g->d.iPAddress), text, sizeof text))
                name = text;
        }
        // Drops the empty names left by other kinds of entry, and names such as wildcards that
        // certifiableName refuses, so altNames can take the result as it is.
        if (certifiableName(name)) names.push_back(std::move(name));
    }
    GENERAL_NAMES_free(general);
    return names;
}

bool makeCertificate(const std::string& certPath, const std::string& keyPath,
                     const std::vector<std::string>& names, std::string& error) {
    KeyPtr key(EVP_EC_gen("P-256"));
    CertPtr cert(X509_new());
    if (!key || !cert) {
        error = "cannot make a key";
        return false;
    }
    // The field counts from zero: 2 means X.509 version 3, the version that has extensions.
    X509_set_version(cert.get(), 2);
    std::uint64_t serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial);
    // The shift clears the top bit, keeping the serial below 2^63, so it encodes as a positive
    // number in at most eight bytes.
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), serial >> 1);
    // Starting an hour in the past lets a client whose clock runs slightly behind accept a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidDays * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Tavlon development"), -1, -1,
                               0);
    // Issuer equal to subject makes the certificate its own root, in line with CA:TRUE and
    // keyCertSign below.
    X509_set_issuer_name(cert.get(), name);
    // The extensions go in before X509_sign because the signature covers them. X509_sign returns
    // the signature's size, so zero is its failure.
    if (!addExtension(cert.get(), NID_subject_alt_name, altNames(names).c_str()) ||
        !addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        error = "cannot sign the certificate";
        return false;
    }
    const std::string keyPem = pem([&](BIO* b) {
        // No cipher is given, so the key is stored unencrypted; its file is therefore created with
        // mode 0600, for the owner alone.
        return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    const std::string certPem = pem([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); });
    // Both texts are checked before either file is replaced. If the certificate's write fails
    // after the key's, the old certificate no longer matches the key, and the next
    // ensureCertificate() makes a new pair.
    if (keyPem.empty() || certPem.empty() || !writeFileAtomically(keyPath, keyPem, 0600) ||
        !writeFileAtomically(certPath, certPem, 0644)) {
        error = "cannot write " + certPath + " or " + keyPath;
        return false;
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& text, unsigned mode) {
    // The temporary file sits beside the target, because rename replaces a file atomically only
    // within one file system.
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an empty or partial file.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool certifiableName(std::string_view name) {
    // 253 characters for a name and 63 for a label are the DNS limits.
    if (name.empty() || name.size() > 253) return false;
    if (isIpAddress(std::string(name))) return true;
    for (std::size_t start = 0;;) {
        const std::size_t dot = name.find('.', start);
        // At the last label dot is npos, and substr cuts the huge length down to the rest of the
        // text. A trailing dot leaves an empty label and is refused: "a.b" passes, "a.b." does
        // not.
        const std::string_view label = name.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label)
            if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool ensureCertificate(const std::string& certPath, const std::string& keyPath,
                       std::span<const std::string> names, std::string& error, bool* made) {
    if (made != nullptr) *made = false;
    std::vector<std::string> wanted = {"localhost", "127.0.0.1"};
    for (const std::string& name : names) {
        if (!certifiableName(name)) {
            error = "cannot make a certificate for \"" + name +
                    "\": it is not a host name or IP address";
            return false;
        }
        // Duplicates are found by exact text, so two spellings of one address would both be kept.
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()) wanted.push_back(name);
    }
    CertPtr existing = readCertificate(certPath);
    // Dropping the certificate here also drops its names: the new one then holds just those wanted
    // now.
    if (existing && !keyMatches(existing.get(), keyPath)) existing.reset();
    // A file that was missing or unreadable leaves its reasons behind: they are not the
    // next TLS call's.
    ERR_clear_error();
    if (existing) {
        const bool covered = std::all_of(wanted.begin(), wanted.end(), [&](const std::string& n) {
            return certificateNames(existing.get(), n);
        });
        if (covered) return true;
        // Carrying the old names over stops callers with different names from replacing each
        // other's certificate. If it covers a and b is asked for, the new one covers both, and a
        // later request for a is met without another change.
        for (std::string& name : namesOf(existing.get()))
            if (std::find(wanted.begin(), wanted.end(), name) == wanted.end())
                wanted.push_back(std::move(name));
    }
    if (!makeCertificate(certPath, keyPath, wanted, error)) return false;
    // Set only once both files are in place, so a failure or a kept certificate reports false.
    if (made != nullptr) *made = true;
    return true;
}

}  // namespace server
