#include "TestCertificate.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

template<typename T, void (*Free)(T *)>
using OpenSslOwned = std::unique_ptr<T, decltype([](T *p) { Free(p); })>;

QByteArray certificateBioText(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

void requireOpenSsl(bool ok, const char *step)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + step + " failed");
}

} // namespace

QByteArray TestCertificate::sha256Fingerprint() const
{
    return certificate.digest(QCryptographicHash::Sha256).toHex();
}

TestCertificate TestCertificate::generate()
{
    OpenSslOwned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    requireOpenSsl(key != nullptr, "key generation");

    OpenSslOwned<X509, X509_free> cert(X509_new());
    requireOpenSsl(cert != nullptr, "certificate allocation");
    X509_set_version(cert.get(), 2);
    // A random serial, so that two certificates made in one test differ even
    // when their keys would not.
    OpenSslOwned<BIGNUM, BN_free> serial(BN_new());
    requireOpenSsl(serial && BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
    BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get()));
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());

    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), name);

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    OpenSslOwned<X509_EXTENSION, X509_EXTENSION_free> altName(
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1"));
    requireOpenSsl(altName && X509_add_ext(cert.get(), altName.get(), -1) == 1, "subject alternative name");
    requireOpenSsl(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");

    OpenSslOwned<BIO, BIO_free_all> certText(BIO_new(BIO_s_mem()));
    OpenSslOwned<BIO, BIO_free_all> keyText(BIO_new(BIO_s_mem()));
    requireOpenSsl(PEM_write_bio_X509(certText.get(), cert.get()) == 1, "certificate export");
    requireOpenSsl(PEM_write_bio_PrivateKey(keyText.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
                   "key export");

    TestCertificate made;
    made.certificate = QSslCertificate(certificateBioText(certText.get()), QSsl::Pem);
    made.key = QSslKey(certificateBioText(keyText.get()), QSsl::Ec, QSsl::Pem);
    requireOpenSsl(!made.certificate.isNull() && !made.key.isNull(), "reading back");
    return made;
}
