/*
 * Rejects signing options that mix a PKCS#12 file with a certificate or key, or give half of that
 * pair; empty options pass.
 */
#include "builder/core/signing_options.h"

#include <stdexcept>

void CheckSigningOptions(const SigningOptions& o) {
  if (!o.pkcs12.empty() && (!o.certificate.empty() || !o.key.empty()))
    throw std::runtime_error("signing: give either a PKCS#12 file or a certificate and a key, not both");
  if (o.pkcs12.empty() && (o.certificate.empty() != o.key.empty()))
    throw std::runtime_error("signing: a certificate needs its key, and a key its certificate");
}
