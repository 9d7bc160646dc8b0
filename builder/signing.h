#pragma once
// Authenticode signing through osslsigncode: the last, separate step of a
// build, so that unsigned output stays deterministic.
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

// Signs `input` into `output` (SHA-256). Throws std::runtime_error with
// osslsigncode's own report when it fails. The password reaches it through a
// pipe, never on its command line or on disk.
void SignFile(const SigningOptions& options, const std::string& input, const std::string& output);
