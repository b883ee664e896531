// The PROJ pipeline of the transformation "OSGB36 to WGS 84 (6)" run backwards, then the
// British National Grid projection on the Airy ellipsoid.
#include "grid/Osgb.h"

#include <proj.h>

namespace {
// Forward, the pipeline takes longitude and latitude in degrees and gives eastings and northings
// in metres. The push and pop of the third coordinate carry the input height through unchanged, so
// only the horizontal position moves across the datum shift.
const char* const kPipeline =
    "+proj=pipeline"
    " +step +proj=unitconvert +xy_in=deg +xy_out=rad"
    " +step +proj=push +v_3"
    " +step +proj=cart +ellps=WGS84"
    " +step +inv +proj=helmert +x=446.448 +y=-125.157 +z=542.06 +rx=0.15 +ry=0.247 +rz=0.842"
    " +s=-20.489 +convention=position_vector"
    " +step +inv +proj=cart +ellps=airy"
    " +step +proj=pop +v_3"
    " +step +proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy";
}

COsgbTransform::COsgbTransform()
{
    // Each transform owns its own PROJ context and keeps it even when creation fails, so the
    // destructor can always release it.
    PJ_CONTEXT* ctx = proj_context_create();
    ctx_ = ctx;
    PJ* pj = proj_create(ctx, kPipeline);
    // The message is taken from the context right away, while its error number still belongs to
    // this failed creation.
    if (pj == nullptr)
        error_ = std::string("PROJ cannot make the transformation: ") + proj_context_errno_string(ctx, proj_context_errno(ctx));
    pj_ = pj;
}

COsgbTransform::~COsgbTransform()
{
    // pj_ is null when creation failed, but the context is always destroyed.
    if (pj_ != nullptr)
        proj_destroy(static_cast<PJ*>(pj_));
    proj_context_destroy(static_cast<PJ_CONTEXT*>(ctx_));
}

bool COsgbTransform::Transform(std::vector<double>& x, std::vector<double>& y) const
{
    return Run(PJ_FWD, x, y);
}

bool COsgbTransform::Inverse(std::vector<double>& x, std::vector<double>& y) const
{
    return Run(PJ_INV, x, y);
}

bool COsgbTransform::Run(int direction, std::vector<double>& x, std::vector<double>& y) const
{
    // Unequal sizes are refused before PROJ is asked to read pairs past the end of the shorter
    // vector.
    if (pj_ == nullptr || x.size() != y.size())
        return false;
    if (x.empty())
        return true;
    const size_t n = proj_trans_generic(static_cast<PJ*>(pj_), static_cast<PJ_DIRECTION>(direction), x.data(),
                                        sizeof(double), x.size(), y.data(), sizeof(double), y.size(), nullptr, 0, 0,
                                        nullptr, 0, 0);
    // Any shortfall in the count PROJ reports makes the whole call fail.
    return n == x.size();
}
