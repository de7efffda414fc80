#include "scambio/LetturaNumeri.h"

#include "scambio/ScritturaNumeri.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace letturaNumeri {
namespace {

// Only ASCII digits count: valuta later narrows these characters to char, which would mangle
// digits of other scripts.
bool cifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool segno(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('.');
}

QChar altro(QChar segno)
{
    return segno == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
}

// The shape of a field: sign, mantissa of digits and marks, exponent.
struct Forma
{
    bool numero = false; // a mantissa with at least one digit
    bool coda = false;   // text after what reads as a number
    bool negativo = false;
    QStringView mantissa;
    QStringView esponente; // digits with their sign, without the E
    int virgole = 0, punti = 0;
    // Offsets within the mantissa, not within the whole text; -1 when the mark does not occur.
    qsizetype ultimaVirgola = -1, ultimoPunto = -1;

    int quanti(QChar s) const { return s == QLatin1Char(',') ? virgole : punti; }
};

// The views in the result point into the caller's text, which must outlive them. For "-1.234,5e3
// m" the mantissa is "1.234,5", ultimoPunto is 1, ultimaVirgola is 5, the exponent is "3", and
// coda is set by the " m".
Forma forma(QStringView t)
{
    Forma f;
    t = t.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        f.negativo = t[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype inizio = i;
    bool cifre = false;
    while (i < n && (cifra(t[i]) || segno(t[i]))) {
        if (t[i] == QLatin1Char(',')) {
            ++f.virgole;
            f.ultimaVirgola = i - inizio;
        } else if (t[i] == QLatin1Char('.')) {
            ++f.punti;
            f.ultimoPunto = i - inizio;
        } else {
            cifre = true;
        }
        ++i;
    }
    f.mantissa = t.sliced(inizio, i - inizio);
    f.numero = cifre;
    // Without a digit coda stays false whatever follows, so numero has to be tested as well.
    if (!cifre)
        return f;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-')))
            ++j;
        const qsizetype primaCifra = j;
        while (j < n && cifra(t[j]))
            ++j;
        // An E counts as an exponent only with digits behind it. In "12e" the position stays on
        // the E, which then makes coda true.
        if (j > primaCifra) {
            f.esponente = t.sliced(i + 1, j - i - 1);
            i = j;
        }
    }
    f.coda = i < n;
    return f;
}

// One mark between 1 to 3 digits (not starting with 0) and exactly three:
// "1,234" reads as a decimal and as a thousands group alike.
bool ambigua(const Forma &f)
{
    if (f.virgole + f.punti != 1 || !f.esponente.isEmpty())
        return false;
    const qsizetype p = f.virgole ? f.ultimaVirgola : f.ultimoPunto;
    // p is also the count of digits before the mark. "0,234" and "1234,567" are not ambiguous,
    // since no thousands group starts with 0 or has four digits.
    return p >= 1 && p <= 3 && f.mantissa[0] != QLatin1Char('0') && f.mantissa.size() - p - 1 == 3;
}

// The whole part grouped in threes by `gruppo` ("1.234.567"), the decimals
// after `decimale` free of either mark.
bool raggruppamentoValido(QStringView m, QChar gruppo, QChar decimale)
{
    // A null `decimale` means the whole mantissa must be grouped, with no decimals.
    const qsizetype d = decimale.isNull() ? -1 : m.indexOf(decimale);
    const QStringView intera = d < 0 ? m : m.first(d);
    if (d >= 0 && (m.sliced(d + 1).contains(gruppo) || m.sliced(d + 1).contains(decimale)))
        return false;
    // From the right: groups of three separated by the mark, 1 to 3 digits first.
    qsizetype i = intera.size();
    int gruppi = 0;
    for (;;) {
        qsizetype k = i;
        while (k > 0 && cifra(intera[k - 1]))
            --k;
        const qsizetype lunghezza = i - k;
        // The leftmost group is reached. "1.234.567" passes with two full groups and a first one
        // of length 1; "1234.567" fails because its first has 4 digits. Requiring gruppi > 0
        // refuses a number with no mark at all.
        if (k == 0)
            return gruppi > 0 && lunghezza >= 1 && lunghezza <= 3;
        if (lunghezza != 3 || intera[k - 1] != gruppo)
            return false;
        ++gruppi;
        i = k - 1;
    }
}

// The value the field has when `decimale` marks the decimals and `gruppo`
// (possibly null) the thousands; the marks are known to fit.
struct Valore
{
    std::errc errore{};
    double valore = 0;
    bool cifreNonNulle = false;
    bool oltre = false; // out of range upwards (else downwards)
};

// The bytes of a number's text: on the stack for any coordinate's, on
// the heap beyond.
class Testo
{
public:
    explicit Testo(size_t massimo)
        : m_p(massimo <= sizeof m_breve ? m_breve : (m_lungo.resize(massimo), m_lungo.data()))
    {
    }
    void operator+=(char c) { m_p[m_n++] = c; }
    const char *data() const { return m_p; }
    size_t size() const { return m_n; }

private:
    char m_breve[96];
    std::string m_lungo;
    char *m_p;
    size_t m_n = 0;
};

Valore valuta(const Forma &f, QChar decimale)
{
    // Where the first significant digit lies against the decimal mark.
    qint64 posizione = 0;
    bool dopo = false, significativa = false;
    // The digits as a whole number and how many follow the mark.
    std::uint64_t intero = 0;
    int cifre = 0, decimali = 0;
    const char16_t *p = f.mantissa.utf16(), *const fine = p + f.mantissa.size();
    const char16_t d = decimale.unicode();
    // The whole part, up to the mark; any other character is no digit.
    for (; p < fine && *p != d; ++p) {
        const unsigned k = unsigned(*p) - u'0';
        if (k > 9)
            continue;
        if (++cifre <= 19)
            intero = intero * 10 + k;
        significativa = significativa || k != 0;
        posizione += significativa;
    }
    if (p < fine) {
        dopo = true;
        ++p;
    }
    for (; p < fine; ++p) {
        const unsigned k = unsigned(*p) - u'0';
        if (k > 9)
            continue;
        if (++cifre <= 19)
            intero = intero * 10 + k;
        ++decimali;
        significativa = significativa || k != 0;
        posizione -= !significativa;
    }
    Valore v;
    v.cifreNonNulle = significativa;
    qint64 esponente = 0;
    if (!f.esponente.isEmpty()) {
        // Only its size matters beyond a few digits.
        bool negativo = f.esponente[0] == QLatin1Char('-');
        for (QChar c : f.esponente)
            if (cifra(c) && esponente < 100000000)
                esponente = esponente * 10 + (c.unicode() - '0');
        if (negativo)
            esponente = -esponente;
    }
    v.oltre = posizione + esponente > 0;
    // A whole number below 2^53 over a power of ten up to 1E22, both exact
    // in a double, divides to the correctly rounded value from_chars gives.
    static constexpr double Potenze[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (f.esponente.isEmpty() && cifre > 0 && cifre <= 19 && intero < (std::uint64_t(1) << 53) && decimali <= 22 &&
        (decimali > 0 || !dopo)) {
        v.valore = double(intero) / Potenze[decimali];
        if (f.negativo)
            v.valore = -v.valore;
        return v;
    }
    // Otherwise the digits with a point, read by from_chars.  Sign, a zero
    // before the mark, the mark's point, "e": at most 3 more than the
    // field's characters.
    Testo s(size_t(f.mantissa.size() + f.esponente.size() + 4));
    if (f.negativo)
        s += '-';
    bool cifreIntere = false;
    for (QChar c : f.mantissa) {
        if (c == decimale) {
            if (!cifreIntere)
                s += '0';
            s += '.';
        } else if (cifra(c)) {
            s += char(c.unicode());
            cifreIntere = true;
        }
    }
    if (!f.esponente.isEmpty()) {
        s += 'e';
        for (QChar c : f.esponente)
            s += char(c.unicode());
    }
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v.valore, std::chars_format::general);
    v.errore = r.ec;
    if (r.ec == std::errc() && r.ptr != s.data() + s.size())
        v.errore = std::errc::invalid_argument;
    return v;
}

// Expects a field that ambigua accepted, so `segno` is its only mark. "1,234" is valued once as
// 1.234 and once, with the mark removed, as 1234.
QString dueLetture(QStringView testo, const Forma &f, QChar segno)
{
    const Valore decimali = valuta(f, segno);
    Forma intera = f;
    QString senza = f.mantissa.toString();
    senza.remove(segno);
    // The view points into `senza`, which must live until valuta has run.
    intera.mantissa = senza;
    intera.virgole = intera.punti = 0;
    const Valore migliaia = valuta(intera, QChar());
    return QStringLiteral("«%1» si legge %2 oppure %3: nulla nel file stabilisce se «%4» separa i decimali o le "
                          "migliaia")
        .arg(testo.trimmed().toString(), mostra(decimali.valore), mostra(migliaia.valore), QString(segno));
}

} // namespace

void Prove::aggiungi(QStringView campo, bool virgolette, QChar separatore, qint64 riga)
{
    // The first lines that settle each mark, for the message.
    constexpr qsizetype RigheTenute = 10;
    const auto annota = [&](QChar decimale) {
        const bool virgola = decimale == QLatin1Char(',');
        QList<qint64> &righe = virgola ? m_righeVirgola : m_righePunto;
        qint64 &ultima = virgola ? m_ultimaVirgola : m_ultimaPunto;
        if (ultima == riga)
            return;
        ultima = riga;
        ++(virgola ? m_quanteVirgola : m_quantePunto);
        if (righe.size() < RigheTenute)
            righe << riga;
    };
    const Forma f = forma(campo);
    if (!f.numero || f.coda)
        return;
    if (f.virgole && f.punti) {
        const QChar ultimo = f.ultimaVirgola > f.ultimoPunto ? QLatin1Char(',') : QLatin1Char('.');
        if (f.quanti(ultimo) == 1 && raggruppamentoValido(f.mantissa, altro(ultimo), ultimo)) {
            ++(ultimo == QLatin1Char(',') ? m_decimaleVirgola : m_decimalePunto);
            ++(ultimo == QLatin1Char(',') ? m_migliaiaPunto : m_migliaiaVirgola);
            annota(ultimo);
        }
        return;
    }
    if (f.virgole + f.punti == 0)
        return;
    const QChar s = f.virgole ? QLatin1Char(',') : QLatin1Char('.');
    if (f.quanti(s) > 1) {
        if (raggruppamentoValido(f.mantissa, s, QChar())) {
            ++(s == QLatin1Char(',') ? m_migliaiaVirgola : m_migliaiaPunto);
            annota(altro(s));
        }
        return;
    }
    if (ambigua(f)) {
        // A spreadsheet quotes a number only for the comma inside it: with
        // "," separating the fields, a quoted "512,345" is a decimal comma
        // unless the file groups thousands somewhere.
        if (s == QLatin1Char(',') && virgolette && separatore == QLatin1Char(','))
            ++m_virgolaTraVirgolette;
        return;
    }
    ++(s == QLatin1Char(',') ? m_decimaleVirgola : m_decimalePunto);
    annota(s);
}

Segni Prove::segni(QChar separatore) const
{
    Segni s;
    const QChar usuale = separatore == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    const qint64 virgola = m_decimaleVirgola + m_migliaiaPunto, punto = m_decimalePunto + m_migliaiaVirgola;
    if (virgola && punto) {
        // Fields that prove opposite marks: which one the file means is the
        // user's to say, not a majority's.
        s.decimale = usuale;
        s.contraddetto = true;
        s.proveVirgola = m_quanteVirgola;
        s.provePunto = m_quantePunto;
        s.righeVirgola = m_righeVirgola;
        s.righePunto = m_righePunto;
        return s;
    }
    if (virgola || punto) {
        s.decimale = virgola > punto ? QLatin1Char(',') : punto > virgola ? QLatin1Char('.') : usuale;
        s.decimaleCerto = true;
    } else if (m_virgolaTraVirgolette) {
        s.decimale = QLatin1Char(',');
        s.decimaleCerto = true;
    } else {
        s.decimale = usuale;
    }
    if (s.decimale == QLatin1Char(',') ? m_migliaiaPunto : m_migliaiaVirgola)
        s.migliaia = altro(s.decimale);
    return s;
}

Esito leggi(QStringView testo, const Segni &segni)
{
    Esito e;
    Forma f = forma(testo);
    if (!f.numero)
        return e;
    if (f.coda) {
        e.motivo = QStringLiteral("«%1» ha del testo dopo il numero").arg(testo.trimmed().toString());
        return e;
    }
    const QChar d = segni.decimale, o = altro(d);
    QString senzaGruppi;
    if (f.quanti(o) > 0) {
        if (segni.migliaia == o) {
            if (!raggruppamentoValido(f.mantissa, o, d)) {
                e.motivo = QStringLiteral("«%1» non ha le migliaia raggruppate a tre a tre da «%2»")
                               .arg(testo.trimmed().toString(), QString(o));
                return e;
            }
            senzaGruppi = f.mantissa.toString();
            senzaGruppi.remove(o);
            f.mantissa = senzaGruppi;
        } else if (ambigua(f)) {
            e.motivo = dueLetture(testo, f, o);
            return e;
        } else {
            e.motivo = QStringLiteral("«%1» usa «%2», che in questo file non separa né i decimali (separati da «%3») "
                                      "né le migliaia")
                           .arg(testo.trimmed().toString(), QString(o), QString(d));
            return e;
        }
    }
    if (f.quanti(d) > 1) {
        e.motivo =
            QStringLiteral("«%1» ha più di un separatore decimale «%2»").arg(testo.trimmed().toString(), QString(d));
        return e;
    }
    if (f.quanti(d) == 1 && !segni.decimaleCerto && segni.migliaia.isNull() && ambigua(f)) {
        e.motivo = dueLetture(testo, f, d);
        return e;
    }
    const Valore v = valuta(f, d);
    if (v.errore == std::errc::result_out_of_range || std::isinf(v.valore)) {
        e.motivo = v.oltre && v.cifreNonNulle
                       ? QStringLiteral("«%1» supera il massimo dei numeri in virgola mobile (overflow)")
                             .arg(testo.trimmed().toString())
                       : QStringLiteral("«%1» è sotto il minimo dei numeri in virgola mobile (underflow)")
                             .arg(testo.trimmed().toString());
        return e;
    }
    if (v.errore != std::errc())
        return e;
    if (v.valore == 0 && v.cifreNonNulle) {
        e.motivo = QStringLiteral("«%1» è sotto il minimo dei numeri in virgola mobile (underflow)")
                       .arg(testo.trimmed().toString());
        return e;
    }
    if (v.valore != 0 && std::fabs(v.valore) < std::numeric_limits<double>::min()) {
        e.motivo = QStringLiteral("«%1» è sotto il minimo dei numeri in virgola mobile a piena precisione "
                                  "(underflow)")
                       .arg(testo.trimmed().toString());
        return e;
    }
    if (std::fabs(v.valore) > LimiteCoordinata) {
        e.motivo = QStringLiteral("«%1» è oltre ±1E9 m, più di quanto un rilievo possa misurare")
                       .arg(testo.trimmed().toString());
        return e;
    }
    e.letto = true;
    e.valore = v.valore == 0 ? 0.0 : v.valore;
    return e;
}

// Looks at the shape alone: "1,2,3" passes here although leggi refuses it, while "12 m" fails for
// its trailing text.
bool sembraNumero(QStringView testo)
{
    const Forma f = forma(testo);
    return f.numero && !f.coda;
}

QString mostra(double valore)
{
    return scritturaNumeri::testo(valore, QLatin1Char(','));
}

} // namespace letturaNumeri
