// Certificates made for one test run: a trusted authority with a server
// certificate for localhost and 127.0.0.1, one for another name, and an
// untrusted authority's certificate for localhost. Only the trusted
// authority's file is meant for SSL_CERT_FILE.
#pragma once

#include <memory>
#include <string>

struct ssl_ctx_st;

namespace pegloft::test {

enum TServerCert { scGood, scOtherName, scUntrusted };

class TTestPki {
 public:
  TTestPki();
  ~TTestPki();
  TTestPki(const TTestPki&) = delete;
  TTestPki& operator=(const TTestPki&) = delete;

  const std::string& CaFile() const { return CaPath; }
  // A new server context presenting the given certificate; the caller frees
  // it with SSL_CTX_free.
  ssl_ctx_st* ServerContext(TServerCert which) const;

 private:
  struct TParts;
  std::unique_ptr<TParts> Parts;
  std::string Dir;
  std::string CaPath;
};

// The run's PKI, made on first use, with SSL_CERT_FILE pointing at its
// authority. Call it before any thread starts: it changes the environment.
const TTestPki& TestPki();

}  // namespace pegloft::test
