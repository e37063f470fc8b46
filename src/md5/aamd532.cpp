// The aamd532 module: one C routine, MDStringFix, over the platform's maintained MD5 (OpenSSL's
// libcrypto on POSIX systems, CNG on Windows). The program loads it at run time, so the routine
// keeps a plain C interface and writes its digest as text.

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
// windows.h first: bcrypt.h relies on its types.
#include <bcrypt.h>
#define TWINNOW_MD5_EXPORT extern "C" __declspec(dllexport)
#else
#include <openssl/crypto.h>
#include <openssl/evp.h>
#define TWINNOW_MD5_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr std::size_t kDigestBytes = 16;

// Writes the 16 digest bytes as 32 lowercase hexadecimal digits, without a NUL.
void writeHex(const unsigned char* digest, char* text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < kDigestBytes; ++i) {
    text[2 * i] = kDigits[digest[i] >> 4];
    text[2 * i + 1] = kDigits[digest[i] & 0x0F];
  }
}

#ifndef _WIN32
// The fetched MD5 method, freed when the module is unloaded or the process ends. The first
// digest creates it (a function-local static, so threads hashing at once fetch it once).
// Initialising OpenSSL first registers its clean-up at exit before this destructor, so the
// clean-up runs after the free.
struct FetchedMd5 {
  EVP_MD* method = nullptr;
  FetchedMd5() {
    if (OPENSSL_init_crypto(0, nullptr) == 1) method = EVP_MD_fetch(nullptr, "MD5", nullptr);
  }
  FetchedMd5(const FetchedMd5&) = delete;
  FetchedMd5& operator=(const FetchedMd5&) = delete;
  ~FetchedMd5() { EVP_MD_free(method); }
};
#endif

// Computes the MD5 of `length` bytes; false when the platform's MD5 fails, leaving `digest`
// undefined.
bool computeMd5(const void* data, std::uint32_t length, unsigned char* digest) {
#ifdef _WIN32
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0))) {
    return false;
  }
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
  if (ok) {
    // BCryptHashData takes a non-const pointer but only reads the input.
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    ok = (length == 0 || BCRYPT_SUCCESS(BCryptHashData(hash, bytes, length, 0))) &&
         BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, kDigestBytes, 0));
    BCryptDestroyHash(hash);
  }
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return ok;
#else
  // Fetched once: EVP_md5() makes every digest look the method up again, which costs about as
  // much as hashing a small file. Where the fetch fails, the looked-up form still answers.
  static const FetchedMd5 fetched;
  unsigned int written = 0;
  return EVP_Digest(data, length, digest, &written,
                    fetched.method != nullptr ? fetched.method : EVP_md5(), nullptr) == 1 &&
         written == kDigestBytes;
#endif
}

}  // namespace

// Writes the MD5 of the `length` bytes at `data` into the 32-character buffer `digest` as
// lowercase hexadecimal digits. When the platform's MD5 fails the buffer is left as it was,
// which its callers recognise as no digest.
TWINNOW_MD5_EXPORT void MDStringFix(const void* data, std::uint32_t length, char* digest) {
  if (digest == nullptr || (data == nullptr && length != 0)) return;
  static const unsigned char kNothing = 0;
  unsigned char bytes[kDigestBytes];
  if (computeMd5(data != nullptr ? data : &kNothing, length, bytes)) writeHex(bytes, digest);
}
