/*
 * Builds a GStreamer pipeline that takes pictures from a video source in the requested format,
 * decodes JPEG when that format is asked for, converts each picture to BGR and hands it to the
 * frame handler on GStreamer's streaming thread, flipped bottom-up with rows padded to four bytes.
 * Start sets the pipeline playing and starts a watcher thread that waits on the bus for errors,
 * end of stream and the pipeline's own application messages. An error or end of stream calls the
 * stopped handler once, and only while delivery is still on. Stop posts a quit request and joins
 * the watcher; from inside the frame handler it posts a stop request instead. Each picture carries
 * a millisecond tick on the monotonic clock and the local time of day of its arrival.
 */
#include "Capture_pipeline.h"

#include "Gstreamer.h"
#include "platform/sys/Sys_clock.h"
#include "platform/vb/VbError.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <cstring>
#include <ctime>

namespace capturelib {

namespace {

// Milliseconds in a day: Stamp wraps the time of day into 0 up to this.
constexpr int32_t Day_Mill = 86400000;
// Names of the empty application messages Post puts on the bus: Watch returns at once on the
// first, and on the second stops the pipeline without a reason, so the stopped handler is not
// called.
constexpr const char* Quit_Request = "vantorel-quit";
constexpr const char* Stop_Request = "vantorel-stop";

// The pipeline whose frame handler is running on this thread, set only around on_frame_ in
// Deliver.
thread_local Capture_pipeline* in_delivery = nullptr;

// Nanoseconds on CLOCK_MONOTONIC, the clock the constructor makes the pipeline use, so base time
// plus a buffer's PTS compares with it.
int64_t Monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Milliseconds since local midnight: 01:02:03.004 gives 3600000 + 120000 + 3000 + 4 = 3723004.
int32_t Local_Mill_Now() {
    sys::Local_Time t = sys::Get_Local_Time();
    return t.hour * 3600000 + t.minute * 60000 + t.second * 1000 + t.millisecond;
}

// The monotonic clock and the time of day at one moment. A pair read apart (the thread preempted in between,
// as on a loaded machine) would put a picture's time of day off its tick: it is read again.
struct Clocks_now {
    int64_t mono_ns = 0;
    int32_t local_mill = 0;
};
// At most three tries; a pair is kept as soon as the monotonic reads on either side of the local
// time are at most 1 ms apart, and after three misses the last pair is used anyway.
Clocks_now Read_Clocks() {
    constexpr int64_t Apart_ns = 1000000;
    Clocks_now now;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int64_t before = Monotonic_ns();
        now.local_mill = Local_Mill_Now();
        now.mono_ns = Monotonic_ns();
        if (now.mono_ns - before <= Apart_ns) break;
    }
    return now;
}

// The element is added to the pipeline, so releasing the pipeline also releases it; a factory that
// is not installed raises.
GstElement* Make(const char* factory, GstElement* pipeline) {
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element) vb::Raise(vb::Err_Cannot_Perform, std::string("The GStreamer element ") + factory + " is missing");
    gst_bin_add(GST_BIN(pipeline), element);
    return element;
}

// The format field goes in only for a non-empty raw_format, so an empty one lets the source
// choose.
GstCaps* Caps_Of(const Video_format& f) {
    GstCaps* caps = gst_caps_new_simple(f.media.c_str(), "width", G_TYPE_INT, f.width, "height", G_TYPE_INT,
                                        f.height, "framerate", GST_TYPE_FRACTION, f.fps_n, f.fps_d, nullptr);
    if (!f.raw_format.empty()) gst_caps_set_simple(caps, "format", G_TYPE_STRING, f.raw_format.c_str(), nullptr);
    return caps;
}

}  // namespace

// True only on a thread that is inside some pipeline's frame handler.
bool Capture_pipeline::In_Delivery() { return in_delivery != nullptr; }

// Does nothing when called outside a frame handler.
void Capture_pipeline::Stop_Delivering() {
    if (in_delivery) in_delivery->Stop();
}

// An arrival in the future or at zero or below counts as now. The tick is the low 32 bits of the
// arrival in milliseconds. The time of day is the current one less the picture's age: now 10000
// ms, arrival 9960 ms and a local time of 20 give age 40 and -20, which wraps to 86399980, and a
// tick of 9960.
void Capture_pipeline::Stamp(int64_t arrival_ns, int64_t now_ns, int32_t local_now_mill, int32_t& tick,
                             int32_t& local_mill) {
    if (arrival_ns > now_ns || arrival_ns <= 0) arrival_ns = now_ns;
    tick = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(arrival_ns) / 1000000u));
    int64_t age_mill = now_ns / 1000000 - arrival_ns / 1000000;
    // C++ % keeps the sign of the dividend, so a time before midnight stays negative here and is
    // wrapped on the next line.
    int64_t local = (local_now_mill - age_mill) % Day_Mill;
    local_mill = static_cast<int32_t>(local < 0 ? local + Day_Mill : local);
}

Capture_pipeline::Capture_pipeline(const Video_source& source, const Video_format& format, Frame_handler on_frame,
                                   Stopped_handler on_stopped)
    : on_frame_(std::move(on_frame)), on_stopped_(std::move(on_stopped)) {
    Ensure_Gstreamer();
    // ref_sink takes the floating reference, so pipeline_ owns one reference, released in the
    // destructor or in the catch below.
    pipeline_ = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
    // Buffer times on the monotonic system clock are our tick's clock.
    GstClock* clock = gst_system_clock_obtain();
    g_object_set(clock, "clock-type", GST_CLOCK_TYPE_MONOTONIC, nullptr);
    // The pipeline takes its own reference to the clock, so the one obtain returned is dropped.
    gst_pipeline_use_clock(GST_PIPELINE(pipeline_), clock);
    gst_object_unref(clock);
    try {
        // A source with no maker, or a maker that returns null, raises the same error.
        GstElement* src = source.make_element ? source.make_element() : nullptr;
        if (!src) vb::Raise(vb::Err_Cannot_Perform, "The video source \"" + source.friendly_name + "\" cannot be opened");
        gst_bin_add(GST_BIN(pipeline_), src);
        GstElement* filter = Make("capsfilter", pipeline_);
        GstCaps* caps = Caps_Of(format);
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
        // Half a second of pictures rides out a slow frame of the worker.
        GstElement* queue = Make("queue", pipeline_);
        // Only the count of 25 limits the queue; the byte and time limits of 0 are switched off.
        g_object_set(queue, "max-size-buffers", 25u, "max-size-bytes", 0u, "max-size-time", guint64{0}, nullptr);
        GstElement* last = queue;
        // The && means each later link is tried only while every earlier one succeeded, and a
        // single failure raises below.
        bool linked = gst_element_link_many(src, filter, queue, nullptr);
        // The decoder sits after the queue, so the queue holds compressed pictures.
        if (format.media == "image/jpeg") {
            GstElement* decoder = Make("jpegdec", pipeline_);
            linked = linked && gst_element_link(last, decoder);
            last = decoder;
        }
        GstElement* convert = Make("videoconvert", pipeline_);
        GstElement* bgr = Make("capsfilter", pipeline_);
        GstCaps* bgr_caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", nullptr);
        g_object_set(bgr, "caps", bgr_caps, nullptr);
        gst_caps_unref(bgr_caps);
        GstElement* sink = Make("appsink", pipeline_);
        // With sync off, pictures go out as they arrive rather than at their clock time; with drop
        // off, a slow handler blocks at two held buffers and the queue upstream absorbs the delay.
        g_object_set(sink, "sync", FALSE, "max-buffers", 2u, "drop", FALSE, "emit-signals", FALSE, nullptr);
        linked = linked && gst_element_link_many(last, convert, bgr, sink, nullptr);
        if (!linked) vb::Raise(vb::Err_Cannot_Perform, "The video source \"" + source.friendly_name + "\" cannot give this format");
        GstAppSinkCallbacks callbacks{};
        // A lambda without captures converts to the plain function pointer the callback table
        // needs; self is the this passed below.
        callbacks.new_sample = [](GstAppSink* s, gpointer self) {
            return static_cast<GstFlowReturn>(On_New_Sample(s, self));
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    } catch (...) {
        // Elements already added are released with the pipeline; the error then goes on to the
        // caller.
        gst_object_unref(pipeline_);
        throw;
    }
}

Capture_pipeline::~Capture_pipeline() {
    Stop();
    // The watcher reads pipeline_, so any thread still joinable is joined before the pipeline is
    // released.
    if (watcher_.joinable()) watcher_.join();
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
}

// The flags are set before PLAYING because pictures can arrive as soon as the state changes, and
// Deliver drops those that come while delivering_ is false.
void Capture_pipeline::Start() {
    delivering_ = true;
    watched_ = true;
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        delivering_ = false;
        watched_ = false;
        std::string reason = "the stream did not start";
        Gst_ptr<GstBus> bus(gst_element_get_bus(pipeline_));
        // This does not wait; it takes only an error already posted, otherwise the generic reason
        // stands.
        if (GstMessage* error = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)) {
            reason = Error_Text(error);
            gst_message_unref(error);
        }
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        vb::Raise(vb::Err_Cannot_Perform, reason);
    }
    // The watcher starts only once PLAYING succeeded; a failed start leaves no thread to join.
    watcher_ = std::thread([this] { Watch(); });
}

// The message's structure carries only the request's name, which Watch compares.
void Capture_pipeline::Post(const char* request) {
    gst_element_post_message(pipeline_, gst_message_new_application(GST_OBJECT(pipeline_), gst_structure_new_empty(request)));
}

// delivering_ is cleared first, so pictures arriving from now on go undelivered; watched_ makes a
// second Stop return here.
void Capture_pipeline::Stop() {
    delivering_ = false;
    if (!watched_) return;
    if (In_Delivery()) {
        Post(Stop_Request);  // the streaming thread cannot wait for its own end
        return;
    }
    watched_ = false;
    Post(Quit_Request);
    watcher_.join();
    // Set only after the watcher has gone, so the bus is no longer read while the pipeline stops.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
}

// Blocks without a timeout; application messages with other names are skipped. A quit returns
// without touching the state, which Stop sets itself.
void Capture_pipeline::Watch() {
    Gst_ptr<GstBus> bus(gst_element_get_bus(pipeline_));
    for (;;) {
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus.get(), GST_CLOCK_TIME_NONE,
            static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_APPLICATION));
        if (!message) continue;
        std::string reason;
        bool end = true;
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            reason = Error_Text(message);
            break;
        case GST_MESSAGE_EOS:
            reason = "the source sent no more pictures";
            break;
        default: {
            const GstStructure* s = gst_message_get_structure(message);
            if (gst_structure_has_name(s, Quit_Request)) {
                gst_message_unref(message);
                return;
            }
            end = gst_structure_has_name(s, Stop_Request);
        }
        }
        gst_message_unref(message);
        if (!end) continue;
        // Reading and clearing in one step lets only one stop, this one or an earlier Stop, see
        // delivery on, so the handler runs at most once and never after Stop.
        bool was_delivering = delivering_.exchange(false);
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        if (!reason.empty() && was_delivering && on_stopped_) on_stopped_(reason);
        return;
    }
}

// Always returns OK, so the stream keeps flowing even when a picture is dropped.
int Capture_pipeline::On_New_Sample(GstAppSink* sink, void* self) {
    static_cast<Capture_pipeline*>(self)->Deliver(sink);
    return GST_FLOW_OK;
}

void Capture_pipeline::Deliver(GstAppSink* sink) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return;
    // Both clocks before the picture is copied: a slow copy (the first of a run allocates its buffer) must
    // not move the picture's time of day later than its arrival, behind the next picture's.
    const Clocks_now now = Read_Clocks();
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    GstVideoFrame frame;
    // A picture that arrives while delivery is off, or one that cannot be mapped, is released
    // without reaching the handler.
    if (delivering_ && buffer && gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        Delivered_frame out;
        out.width = GST_VIDEO_FRAME_WIDTH(&frame);
        out.height = GST_VIDEO_FRAME_HEIGHT(&frame);
        int32_t row = out.width * 3;
        // Rows are padded to a multiple of four bytes: width 101 gives a row of 303 bytes and a
        // stride of 304.
        int32_t stride = (row + 3) & ~3;
        out.size = stride * out.height;
        // The buffer is reused between pictures and reallocated only when the size changes; its
        // zeroed padding bytes are never written.
        if (bottom_up_.size() != static_cast<size_t>(out.size)) bottom_up_.assign(static_cast<size_t>(out.size), 0);
        const auto* top = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        int32_t top_stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        // Row y of the top-down picture goes to row height - 1 - y, so the first row in memory is
        // the bottom one.
        for (int32_t y = 0; y < out.height; ++y)
            std::memcpy(bottom_up_.data() + static_cast<size_t>(out.height - 1 - y) * stride,
                        top + static_cast<ptrdiff_t>(y) * top_stride, static_cast<size_t>(row));
        gst_video_frame_unmap(&frame);
        GstClockTime pts = GST_BUFFER_PTS(buffer);
        int64_t arrival_ns = now.mono_ns;
        if (GST_CLOCK_TIME_IS_VALID(pts)) {
            out.sample_time = static_cast<double>(pts) / GST_SECOND;
            // PTS is running time, so adding the base time puts the arrival on the monotonic clock
            // the pipeline uses.
            arrival_ns = static_cast<int64_t>(gst_element_get_base_time(pipeline_) + pts);
        }
        Stamp(arrival_ns, now.mono_ns, now.local_mill, out.tick, out.local_mill);
        out.bits = bottom_up_.data();
        // While this is set, Stop on this thread posts a stop request instead of joining the
        // watcher.
        in_delivery = this;
        try {
            on_frame_(out);
        } catch (...) {
            // The sink reports its own errors; GStreamer's thread must not see one.
        }
        // Cleared after the catch, so it is reset even when the handler throws.
        in_delivery = nullptr;
    }
    gst_sample_unref(sample);
}

}  // namespace capturelib
