// The pegloft-server program: its startup line, help, version, refusals of
// bad arguments and of a port in use, and TLS with a certificate.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "ProcessRun.h"
#include "ServerFixture.h"
#include "TempDir.h"
#include "WsTestClient.h"

namespace pegloft::server::testing {
namespace {

// Checks the server mostly from outside: it starts the program and judges it by exit code,
// standard output and standard error. Runs expected to end go through RunProcess, while a server
// meant to stay up is a TChild, whose startup line is read before anything else and which is then
// stopped. The TLS test instead configures a TTestServer with a certificate made on the spot and
// connects clients that differ in what they trust. Each test that needs files has its own
// TTempDir.
const std::string Bin = PEGLOFT_SERVER_BIN;

TEST(ServerProcess, SaysWhereItListensAndServes) {
  TTempDir dir;
  // Port 0 lets the system pick a free port, so the real number has to be read from the startup
  // line.
  TChild server({Bin, "--listen", "127.0.0.1:0", "--data", dir / "data"});
  const std::string first = server.ErrLine(std::chrono::seconds(20));
  std::smatch m;
  // The whole line must match, and group 1 is the port. The match holds iterators into first,
  // which must therefore outlive it.
  ASSERT_TRUE(std::regex_match(first, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)")))
      << first;
  const int port = std::stoi(m[1]);
  EXPECT_GT(port, 0);
  TWsTestClient c(port);
  EXPECT_TRUE(c.Hello("Ann"));
  EXPECT_TRUE(std::filesystem::exists(dir / "data/halloffame.sqlite"));
  EXPECT_TRUE(std::filesystem::exists(dir / "data/journal.sqlite"));
  EXPECT_EQ(server.Stop(), 0);
  // Without a journal there is no journal file.
  TChild memoryOnly({Bin, "--listen", "127.0.0.1:0", "--data", dir / "other", "--no-journal"});
  // Searching back from position 0 tests for a prefix; the empty string that ErrLine gives on
  // timeout fails it.
  EXPECT_EQ(memoryOnly.ErrLine(std::chrono::seconds(20)).rfind("listening on ", 0), 0u);
  EXPECT_EQ(memoryOnly.Stop(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "other/halloffame.sqlite"));
  EXPECT_FALSE(std::filesystem::exists(dir / "other/journal.sqlite"));
}

TEST(ServerProcess, AnswersHelpAndVersion) {
  const TProcessResult help = RunProcess({Bin, "--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("listening on ADDRESS:PORT"), std::string::npos);
  EXPECT_NE(help.Out.find("--max-per-address"), std::string::npos);
  const TProcessResult version = RunProcess({Bin, "--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out, "pegloft-server 0.1.0\n");
  // Text that cannot be written (a full device) is a failure, said on stderr.
  for (const char* option : {"--help", "--version"}) {
    // The shell is there for the redirection, and its exit code is that of the program it ran.
    // Every write to /dev/full fails for lack of space.
    const TProcessResult full = RunProcess({"/bin/sh", "-c", Bin + " " + option + " >/dev/full"});
    EXPECT_EQ(full.ExitCode, 2) << option;
    EXPECT_EQ(full.Err, "pegloft-server: cannot write to standard output\n") << option;
  }
}

TEST(ServerProcess, RefusesBadArgumentsWithOneLine) {
  TTempDir dir;
  const std::vector<std::vector<std::string>> bad = {
      {"--listen", "nowhere"},
      {"--listen", "127.0.0.1:70000"},
      {"--listen", "example.org:8766"},
      {"--computer-delay", "-5"},
      {"--max-connections", "lots"},
      {"--cert", dir / "only.pem"},
      {"--cert", dir / "missing.pem", "--key", dir / "missing.key"},
      {"--frobnicate", "1"},
      {"--idle-timeout"},
  };
  for (const auto& args : bad) {
    std::vector<std::string> argv = {Bin, "--data", dir / "data"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The other rows get a valid address, so a refusal points at the option under test.
    if (args[0] != "--listen") argv.insert(argv.end(), {"--listen", "127.0.0.1:0"});
    // A server that wrongly accepted the arguments would keep running until killed, and then
    // report -1 instead of 2.
    const TProcessResult r = RunProcess(argv, std::chrono::seconds(20));
    EXPECT_EQ(r.ExitCode, 2) << args[0];
    EXPECT_EQ(r.Err.rfind("pegloft-server: ", 0), 0u) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  }
}

TEST(ServerProcess, RefusesAPortInUse) {
  TTempDir dir;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0 here, so the system assigns a port, which getsockname then reads back into
  // addr.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string port = std::to_string(ntohs(addr.sin_port));
  // The socket stays open until the program has ended, otherwise the port would be free again.
  const TProcessResult r =
      RunProcess({Bin, "--listen", "127.0.0.1:" + port, "--data", dir / "data"});
  ::close(fd);
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Err,
            "pegloft-server: cannot listen on 127.0.0.1:" + port + ": Address already in use\n");
}

// A self-signed certificate for 127.0.0.1, written as PEM files.
X509* MakeCertificate(const std::string& certFile, const std::string& keyFile) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  // Versions count from 0, so 2 means X.509 v3, which extensions require.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  X509_gmtime_adj(X509_getm_notBefore(x), -60);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer equals subject, as self-signing needs. The name is copied, so its entry must already be
  // in place.
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  for (const auto& [nid, value] :
       {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // The certificate takes a copy, so ext is freed here; -1 appends it.
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // The signature covers everything set above, so any further field must be set before this.
  X509_sign(x, key, EVP_sha256());
  FILE* f = fopen(certFile.c_str(), "w");
  PEM_write_X509(f, x);
  fclose(f);
  f = fopen(keyFile.c_str(), "w");
  // With no cipher given, the key is written unencrypted and needs no passphrase.
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  fclose(f);
  EVP_PKEY_free(key);
  return x;
}

TEST(ServerProcess, SpeaksTlsWithACertificate) {
  TTempDir dir;
  X509* cert = MakeCertificate(dir / "cert.pem", dir / "key.pem");
  TTestServer server([&](TServerOptions& o) {
    o.CertFile = dir / "cert.pem";
    o.KeyFile = dir / "key.pem";
  });
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // Being self-signed, the certificate must itself be in the client's store to verify. The store
  // takes its own reference, so cert is still freed below.
  X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), cert);
  {
    TWsTestClient secure(server.Port(), ctx);
    ASSERT_TRUE(secure.Ok()) << secure.Status();
    EXPECT_TRUE(secure.Hello("Ann"));
    secure.Send("create");
    EXPECT_TRUE(secure.Expect("room"));
    // A client that does not trust the certificate gets nowhere.
    SSL_CTX* strict = SSL_CTX_new(TLS_client_method());
    // Verification is on but the store is empty, so the handshake fails.
    SSL_CTX_set_verify(strict, SSL_VERIFY_PEER, nullptr);
    TWsTestClient untrusting(server.Port(), strict);
    EXPECT_FALSE(untrusting.Ok());
    SSL_CTX_free(strict);
    // Plain text to a TLS port is not a game connection either.
    TWsTestClient plain(server.Port());
    EXPECT_FALSE(plain.Ok());
  }
  SSL_CTX_free(ctx);
  X509_free(cert);
}

}  // namespace
}  // namespace pegloft::server::testing
