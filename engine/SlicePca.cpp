/*
 * Computes principal-component values for a slice of spike records and stores them in each
 * record's pca array. The SdFile overload first makes sure the file's directions fit the waveform
 * length, reading its matrices if they do not. It then hands them to the matrix overload, which
 * checks the lengths, centres the samples and projects them.
 */
#include "engine/SlicePca.h"

#include "files/SdFile.h"

#include <algorithm>

bool projectSlice(SdFile &file, std::vector<SpikeRecord> &records, QString &error)
{
    // The file's matrices are read only when the held directions have the wrong row count. A
    // failed read that leaves no file message gets a message naming the channel.
    if (file.pcaDirections().n_rows != arma::uword(file.samplesPerWaveform()) && !file.readMatrices()) {
        error = file.lastError();
        if (error.isEmpty())
            error = QStringLiteral("The principal components of channel %1 cannot be read.").arg(file.channel());
        return false;
    }
    return projectSlice(file.pcaDirections(), records, error);
}

bool projectSlice(const arma::mat &directions, std::vector<SpikeRecord> &records, QString &error)
{
    if (records.empty())
        return true;
    const arma::uword n = arma::uword(records.front().samples.size());
    for (const SpikeRecord &r : records) {
        if (arma::uword(r.samples.size()) != n) {
            error = QStringLiteral("The spikes of a slice differ in length.");
            return false;
        }
    }
    if (directions.n_rows != n) {
        error = QStringLiteral("The principal components have %1 samples for waveforms of %2.")
                    .arg(directions.n_rows)
                    .arg(n);
        return false;
    }
    arma::mat w(n, records.size());
    for (arma::uword s = 0; s < records.size(); ++s) {
        const qint16 *samples = records[s].samples.constData();
        double *column = w.colptr(s);
        for (arma::uword i = 0; i < n; ++i)
            column[i] = double(samples[i]);
    }
    w.each_col() -= arma::mean(w, 1);
    // Only the components a record keeps are projected.
    const arma::uword components = std::min<arma::uword>(directions.n_cols, SpikeRecord::PcaCount);
    // p has one row per component and one column per record, so p(c, s) is component c of spike s;
    // pca entries past components are not written.
    const arma::mat p = directions.head_cols(components).t() * w;
    for (arma::uword s = 0; s < records.size(); ++s)
        for (arma::uword c = 0; c < components; ++c)
            records[s].pca[c] = p(c, s);
    return true;
}
