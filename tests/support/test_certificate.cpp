/*
 * Builds a self-signed certificate with OpenSSL and writes it and its key as PEM files. Subject,
 * issuer and extensions are filled in before X509_sign, because the signature covers them.
 */
#include "tests/support/test_certificate.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace TestSupport {

namespace {

// The free function is part of the type, so the pointer needs no deleter argument.
template<typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

void Check(bool ok, char const* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

// Issuer and subject are the same certificate, as it signs itself. X509_add_ext stores a copy at
// the end of the list, so the local extension is still ours to free.
void AddExtension(X509* certificate, int nid, char const* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    Owned<X509_EXTENSION, X509_EXTENSION_free> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    Check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "extension");
}

// `write` returns 1 on success, like OpenSSL's PEM writers.
void WritePem(std::filesystem::path const& path, auto write)
{
    Owned<BIO, BIO_free_all> file(BIO_new_file(path.c_str(), "w"));
    Check(file && write(file.get()) == 1, "writing PEM");
}

}

TestCertificate WriteTestCertificate(std::filesystem::path const& dir)
{
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key");
    Owned<X509, X509_free> certificate(X509_new());
    Check(certificate && X509_set_version(certificate.get(), X509_VERSION_3) == 1, "version");
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Starts an hour in the past, so a slightly slow clock still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    // Points into the certificate, which owns it; it must not be freed.
    auto* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<unsigned char const*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    // Clients check an IP address against this extension, not against the common name.
    AddExtension(certificate.get(), NID_subject_alt_name, "IP:127.0.0.1");
    // Returns the signature's size, hence "> 0" and not "== 1".
    Check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signing");

    TestCertificate files { dir / "certificate.pem", dir / "key.pem" };
    WritePem(files.certificate, [&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    // The null cipher leaves the key unencrypted, so no passphrase is needed.
    WritePem(files.key, [&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return files;
}

}
