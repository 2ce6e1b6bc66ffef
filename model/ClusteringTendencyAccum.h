// The clustering-tendency matrix of a channel's spike slice (column 74): for
// the features in FeatureID order 0-16, element (i, j) with i > j is the
// tendency of the pair (i, j); the other elements are 0.
//
// A ClusteringTendencyAccum is an explicitly shared handle: copies share the
// one matrix, which the last handle frees. The slice job fills it before it
// shares it; from then on it is only read, from any thread.
#pragma once

#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QSharedData>

#include <armadillo>

class ClusteringTendencyData : public QSharedData
{
public:
    // A rows x columns matrix of zeros; negative counts give no elements.
    explicit ClusteringTendencyData(int rows = 0, int columns = 0)
        : m_matrix(arma::uword(qMax(0, rows)), arma::uword(qMax(0, columns)), arma::fill::zeros)
    {
    }

    int rows() const { return int(m_matrix.n_rows); }
    int columns() const { return int(m_matrix.n_cols); }
    // Element (row, column); 0 outside the matrix.
    double at(int row, int column) const
    {
        return row >= 0 && row < rows() && column >= 0 && column < columns()
                   ? m_matrix(arma::uword(row), arma::uword(column))
                   : 0.0;
    }
    const arma::mat &matrix() const { return m_matrix; }
    // Copies values when it has this matrix's size; false, and no change, otherwise.
    bool take(const arma::mat &values)
    {
        if (values.n_rows != m_matrix.n_rows || values.n_cols != m_matrix.n_cols)
            return false;
        m_matrix = values;
        return true;
    }

private:
    arma::mat m_matrix;
};

typedef QExplicitlySharedDataPointer<ClusteringTendencyData> ClusteringTendencyAccum;
Q_DECLARE_METATYPE(ClusteringTendencyAccum)
