#pragma once
// What a build signs with: read from [signing] and the --sign-* flags, and
// checked before anything is built.
#include <string>

struct SigningOptions {
  std::string pkcs12;        // a PKCS#12 file with certificate and key, or
  std::string certificate;   // a certificate (chain) file
  std::string key;           // and its private key
  std::string passwordEnv;   // name of the environment variable holding the password
  std::string timestampUrl;  // RFC 3161 time-stamping service; optional
  std::string description;   // shown by the system's consent prompt
  std::string url;           // the publisher's address, likewise
  bool Enabled() const { return !pkcs12.empty() || !certificate.empty(); }
};

// Checks that the options name a certificate and key the way osslsigncode
// takes them; throws std::runtime_error saying what is missing.
void CheckSigningOptions(const SigningOptions& options);
