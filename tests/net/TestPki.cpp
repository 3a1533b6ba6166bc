/*
 * Makes two self-signed authorities and three server certificates in memory, and writes only the
 * first authority's certificate to a file in a new temporary folder. TestPki() builds the set once
 * and points SSL_CERT_FILE at that file, so OpenSSL's default trust covers the first authority and
 * not the second. ServerContext then hands a test server one of the three certificates, all of
 * which share one key. A step checked by Require throws when it fails.
 */
#include "TestPki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace pegloft::test {

namespace {

struct TKeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct TCertFree {
  void operator()(X509* x) const { X509_free(x); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TCert = std::unique_ptr<X509, TCertFree>;

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

TKey NewKey() {
  TKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  Require(key != nullptr, "key");
  return key;
}

// The context tells OpenSSL which certificates "hash" and "keyid" refer to. X509_add_ext stores a
// copy, so the extension made here is still ours to free.
void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Require(ext != nullptr && X509_add_ext(cert, ext, -1) == 1, value);
  X509_EXTENSION_free(ext);
}

// Issuer null: self-signed.
TCert NewCert(const char* cn, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, long serial,
              const char* altNames) {
  TCert cert(X509_new());
  X509* x = cert.get();
  // X.509 versions count from zero: 2 means version 3, the one that allows extensions.
  Require(X509_set_version(x, 2) == 1, "version");
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  // Valid from an hour ago, so a certificate used right after it is made is already in force.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 7 * 86400);
  Require(X509_set_pubkey(x, key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  // A self-signed certificate takes its issuer name from its own subject, so the subject must be
  // filled in before this.
  X509* signer = issuer != nullptr ? issuer : x;
  Require(X509_set_issuer_name(x, X509_get_subject_name(signer)) == 1, "issuer");
  // Comes after the public key, which "hash" digests, and before the authority identifier, which
  // for a self-signed certificate is read from this very extension.
  AddExt(x, signer, NID_subject_key_identifier, "hash");
  AddExt(x, signer, NID_authority_key_identifier, "keyid:always");
  // No alternative names means an authority, which may sign certificates; with names it is a
  // server certificate, which may not.
  if (altNames == nullptr) {
    AddExt(x, signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExt(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExt(x, signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExt(x, signer, NID_key_usage, "critical,digitalSignature");
    AddExt(x, signer, NID_ext_key_usage, "serverAuth");
    AddExt(x, signer, NID_subject_alt_name, altNames);
  }
  // Signing comes last, because the signature covers every field and extension set above.
  Require(X509_sign(x, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "sign");
  return cert;
}

}  // namespace

struct TTestPki::TParts {
  TKey CaKey, RogueKey, ServerKey;
  TCert Ca, Rogue, Good, Other, Untrusted;
};

TTestPki::TTestPki() : Parts(std::make_unique<TParts>()) {
  TParts& p = *Parts;
  p.CaKey = NewKey();
  p.RogueKey = NewKey();
  p.ServerKey = NewKey();
  p.Ca = NewCert("Pegloft Test CA", p.CaKey.get(), nullptr, nullptr, 1, nullptr);
  p.Rogue = NewCert("Untrusted Test CA", p.RogueKey.get(), nullptr, nullptr, 2, nullptr);
  p.Good = NewCert("localhost", p.ServerKey.get(), p.Ca.get(), p.CaKey.get(), 3,
                   "DNS:localhost,IP:127.0.0.1");
  p.Other = NewCert("elsewhere.test", p.ServerKey.get(), p.Ca.get(), p.CaKey.get(), 4,
                    "DNS:elsewhere.test");
  // Same names and key as Good; only the signer differs, so a client that refuses it does so for
  // lack of trust, not for the name.
  p.Untrusted = NewCert("localhost", p.ServerKey.get(), p.Rogue.get(), p.RogueKey.get(), 5,
                        "DNS:localhost,IP:127.0.0.1");

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pegloft-pki-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  Require(mkdtemp(buf.data()) != nullptr, "temporary folder");
  Dir = buf.data();
  CaPath = Dir + "/ca.pem";
  FILE* f = std::fopen(CaPath.c_str(), "w");
  Require(f != nullptr, "CA file");
  const bool written = PEM_write_X509(f, p.Ca.get()) == 1;
  // fclose comes first in the condition so that the file is closed even after a failed write; it
  // also reports errors from flushing the buffer.
  Require(std::fclose(f) == 0 && written, "CA file");
}

TTestPki::~TTestPki() {
  // rmdir removes only an empty folder, so the file goes first.
  std::remove(CaPath.c_str());
  rmdir(Dir.c_str());
}

ssl_ctx_st* TTestPki::ServerContext(TServerCert which) const {
  X509* cert = which == scGood        ? Parts->Good.get()
               : which == scOtherName ? Parts->Other.get()
                                      : Parts->Untrusted.get();
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  Require(ctx != nullptr, "server context");
  // The context takes its own references to the certificate and the key, so several contexts can
  // share them and each can be freed on its own.
  Require(SSL_CTX_use_certificate(ctx, cert) == 1, "server certificate");
  Require(SSL_CTX_use_PrivateKey(ctx, Parts->ServerKey.get()) == 1, "server key");
  return ctx;
}

const TTestPki& TestPki() {
  // Must stay ahead of the next static, which uses its file name. Both are initialized once, so
  // later calls leave the environment alone.
  static const TTestPki pki;
  static const bool set = setenv("SSL_CERT_FILE", pki.CaFile().c_str(), 1) == 0;
  Require(set, "SSL_CERT_FILE");
  return pki;
}

}  // namespace pegloft::test
