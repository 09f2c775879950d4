#pragma once

#include <filesystem>

namespace TestSupport {

// A self-signed certificate for 127.0.0.1 (its own authority) and its private key, as PEM files.
struct TestCertificate {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

// Generates a fresh P-256 key and a certificate valid for a day into `dir`; throws on failure.
TestCertificate WriteTestCertificate(std::filesystem::path const& dir);

}
