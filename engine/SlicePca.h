#pragma once

#include "files/SpikeRecord.h"

#include <QString>

#include <armadillo>
#include <vector>

class SdFile;

// Principal-component values of a slice of spikes: P = Q^T (W - M), with W the
// slice's samples (one column per spike), M their mean column and Q the spike
// file's directions (one column of samples per component). The first
// min(components, 10) values of each spike are set; the file is not changed.
// Runs on a job's thread while the file is open.
//
// False, with the records' stored values kept and error set, when the file's
// directions cannot be read or do not fit the waveforms.
bool projectSlice(SdFile &file, std::vector<SpikeRecord> &records, QString &error);
bool projectSlice(const arma::mat &directions, std::vector<SpikeRecord> &records, QString &error);
