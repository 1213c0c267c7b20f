/*
 * Feeds a command its answers field by field, from the running batch line or from a given list,
 * and keeps each one in taken_ for recording. Real and Int fetch through Text; ok_, once false,
 * stays false.
 */
#include "batch/Answers.h"

#include "batch/Fields.h"

namespace kiv {

std::string Answers::Text() {
    std::string field;
    if (fromBatch_) {
        const int level = batch_->Level();
        field = batch_->ReadText();
        if (level > 0 && !batch_->Executing()) ok_ = false;  // aborted
    } else if (next_ < given_.size()) {
        field = given_[next_++];
    }
    taken_.push_back(field);
    return field;
}

double Answers::Real() {
    bool good = true;
    double value = 0.0;
    std::string rest;
    const std::string field = Text();
    // With a processor a bad number also aborts its batch; without one it only clears ok_.
    if (batch_)
        value = batch_->RealOf(field, &good);
    else
        good = ParseRealField(field, value, rest);
    ok_ = ok_ && good;
    return value;
}

int Answers::Int() {
    bool good = true;
    int value = 0;
    std::string rest;
    const std::string field = Text();
    if (batch_)
        value = batch_->IntOf(field, &good);
    else
        good = ParseIntField(field, value, rest);
    ok_ = ok_ && good;
    return value;
}

std::string Answers::Rest() {
    if (!fromBatch_) return Text();
    std::string rest = batch_->TakeRest();
    taken_.push_back(rest);
    return rest;
}

}  // namespace kiv
