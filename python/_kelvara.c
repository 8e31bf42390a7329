/* The C half of the Python module kelvara: each call hands back the inspection as plain Python
 * values, its streams and findings as records made here from the library's structs, and a handle
 * that lays out the JSON only when Python asks for it. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdlib.h>
#include <structmember.h>
#include <structseq.h>

#include <kelvara/kelvara.h>

#include <limits.h>
#include <math.h>
#include <string.h>

/* A text of the library as str, or None for NULL. A report and a path keep the file's own bytes,
 * which need not be UTF-8: those come through as surrogate escapes, as os.fsdecode gives them. */
static PyObject *text_or_none(const char *text) {
    if (text == NULL) Py_RETURN_NONE;
    return PyUnicode_DecodeUTF8(text, (Py_ssize_t)strlen(text), "surrogateescape");
}

/* A text from inside the file (a strn, a catalogue's name) as the JSON gives it: UTF-8 where it
 * is, each other byte as Windows-1252 (Latin-1 where that has no character). The error handler
 * is the Python half's. */
static PyObject *file_text_or_none(const char *text) {
    if (text == NULL) Py_RETURN_NONE;
    return PyUnicode_DecodeUTF8(text, (Py_ssize_t)strlen(text), "kelvara.filetext");
}

/* A four-character code as the JSON writes it: printable ASCII as it is, any other byte (and the
 * backslash) as \xNN, so that the text always has the four bytes in order. */
static PyObject *fourcc_text(uint32_t code) {
    char text[17];
    size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned byte = (code >> (8 * i)) & 0xFFu;
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text[n++] = (char)byte;
        } else {
            static const char digits[] = "0123456789ABCDEF";
            text[n++] = '\\';
            text[n++] = 'x';
            text[n++] = digits[byte >> 4];
            text[n++] = digits[byte & 0xF];
        }
    }
    return PyUnicode_FromStringAndSize(text, (Py_ssize_t)n);
}

static PyObject *none(void) { Py_RETURN_NONE; }

static PyObject *int_or_none(int known, long long value) {
    if (!known) Py_RETURN_NONE;
    return PyLong_FromLongLong(value);
}

static PyObject *float_or_none(double value) {
    if (isnan(value)) Py_RETURN_NONE;
    return PyFloat_FromDouble(value);
}

/* kelvara.Stream: an immutable record, a named tuple of C, filled from one kelvara_stream. */
/* Every field, and the first 18 in the tuple. */
#define STREAM_FIELDS 22
static PyStructSequence_Field stream_fields[] = {
    {"kind", "\"video\" or \"audio\""},
    {"number", "the stream's number, 1-based, counting every stream list as the report does"},
    {"handler", "the stream header's fccHandler as four-character text (unprintable bytes as \\xNN); None "
                "where the stream list has no format chunk"},
    {"codec_tag", "video: the bitmap header's biCompression as four-character text; audio: wFormatTag "
                  "(the SubFormat's for 0xFFFE) as an int; None where the stream list has no format chunk"},
    {"codec_name", "the report's compression text"},
    {"codec_company", "the report's company text, \"\" where none"},
    {"catalogue", "\"original\" or \"extended\": the catalogue that named the compression; None if none"},
    {"width", "video: the report's frame width; None for audio"},
    {"height", "video: the report's frame height; None for audio"},
    {"rate", "the stream header's dwRate; None where the stream list has no format chunk"},
    {"scale", "the stream header's dwScale; None where the stream list has no format chunk"},
    {"fps", "video: frames per second, rate / scale; None for audio or where scale is 0"},
    {"sample_rate", "audio: samples per second; None for video"},
    {"channels", "audio: channels; None for video"},
    {"bits_per_sample", "audio: bits per sample; None for video or where the header gives none"},
    {"seconds", "the exact running time in seconds; None where unknown"},
    {"bit_rate", "bits per second; None where unknown"},
    {"name", "the stream's strn text; None where it has none (or facts=False)"},
    /* Attributes only, beyond the tuple, so that the tuple's length never changes. */
    {"format_id", "what the stream holds, as ffprobe's codec_name where FFmpeg knows the code (\"h264\", "
                  "\"ac3\", \"pcm_s16le\"); None where unknown"},
    {"format_name", "the format's display name (\"H.264 / AVC\"); None where unknown"},
    {"bitmap_width", "video: the bitmap header's biWidth as read; None for audio or without a format chunk"},
    {"bitmap_height", "video: the bitmap header's biHeight as read (negative: top-down); None for audio or "
                      "without a format chunk"},
    {NULL, NULL},
};

static PyStructSequence_Desc stream_desc = {
    "kelvara.Stream",
    "One video or audio stream of an inspected file, as the report and the JSON give it.\n\n"
    "An immutable record: the values were copied when the file was inspected.",
    stream_fields,
    18,
};

static PyStructSequence_Field finding_fields[] = {
    {"id", "an id that scripts may rely on, such as \"time-off\""},
    {"text", "an English sentence"},
    {NULL, NULL},
};

static PyStructSequence_Desc finding_desc = {
    "kelvara.Finding",
    "What the header facts contradict: (id, text), as JSON \"findings\" gives them.",
    finding_fields,
    2,
};

static PyTypeObject *StreamType;
static PyTypeObject *FindingType;
static PyObject *video_text, *audio_text;

static PyObject *make_stream(const kelvara_stream *s) {
    if (s->struct_size < sizeof(kelvara_stream)) {
        PyErr_SetString(PyExc_RuntimeError, "libkelvara is older than the kelvara module built for it");
        return NULL;
    }
    PyObject *record = PyStructSequence_New(StreamType);
    if (record == NULL) return NULL;
    const int video = s->kind == KELVARA_VIDEO, audio = s->kind == KELVARA_AUDIO;
    const int headers = s->has_headers;  /* without a format chunk the codes and rates were never read */
    PyObject *kind = video ? video_text : audio ? audio_text : Py_None;
    Py_INCREF(kind);
    PyObject *values[STREAM_FIELDS] = {
        kind,
        PyLong_FromUnsignedLong(s->number),
        headers ? fourcc_text(s->handler) : none(),
        !headers ? none() : video ? fourcc_text(s->codec_tag) : PyLong_FromUnsignedLong(s->codec_tag),
        file_text_or_none(s->codec_name),
        file_text_or_none(s->codec_company),
        text_or_none(s->catalogue),
        int_or_none(video, s->width),
        int_or_none(video, s->height),
        headers ? PyLong_FromUnsignedLong(s->rate) : none(),
        headers ? PyLong_FromUnsignedLong(s->scale) : none(),
        video ? float_or_none(s->frames_per_second) : (Py_INCREF(Py_None), Py_None),
        int_or_none(audio, s->sample_rate),
        int_or_none(audio, s->channels),
        int_or_none(audio && s->bits_per_sample != 0, s->bits_per_sample),
        float_or_none(s->seconds),
        int_or_none(s->bit_rate >= 0, s->bit_rate),
        file_text_or_none(s->name),
        text_or_none(s->format_id),
        text_or_none(s->format_name),
        int_or_none(video && s->has_headers, s->bitmap_width),
        int_or_none(video && s->has_headers, s->bitmap_height),
    };
    int failed = 0;
    for (Py_ssize_t i = 0; i < STREAM_FIELDS; ++i) {
        if (values[i] == NULL) {
            failed = 1;
            values[i] = Py_None;
            Py_INCREF(Py_None);
        }
        PyStructSequence_SET_ITEM(record, i, values[i]);
    }
    if (failed) {
        Py_DECREF(record);
        return NULL;
    }
    return record;
}

static PyObject *make_streams(const kelvara_inspection *inspection) {
    const size_t count = kelvara_stream_count(inspection);
    PyObject *list = PyList_New((Py_ssize_t)count);
    if (list == NULL) return NULL;
    for (size_t i = 0; i < count; ++i) {
        PyObject *stream = make_stream(kelvara_stream_at(inspection, i));
        if (stream == NULL) {
            Py_DECREF(list);
            return NULL;
        }
        PyList_SET_ITEM(list, (Py_ssize_t)i, stream);
    }
    return list;
}

static PyObject *make_findings(const kelvara_inspection *inspection) {
    const size_t count = kelvara_finding_count(inspection);
    PyObject *list = PyList_New((Py_ssize_t)count);
    if (list == NULL) return NULL;
    for (size_t i = 0; i < count; ++i) {
        PyObject *finding = PyStructSequence_New(FindingType);
        PyObject *id = finding ? text_or_none(kelvara_finding_id(inspection, i)) : NULL;
        PyObject *text = id ? file_text_or_none(kelvara_finding_text(inspection, i)) : NULL;
        if (text == NULL) {
            Py_XDECREF(id);
            Py_XDECREF(finding);
            Py_DECREF(list);
            return NULL;
        }
        PyStructSequence_SET_ITEM(finding, 0, id);
        PyStructSequence_SET_ITEM(finding, 1, text);
        PyList_SET_ITEM(list, (Py_ssize_t)i, finding);
    }
    return list;
}

/* The inspection itself, kept for its JSON: the library lays the JSON out only when it is asked
 * for, which is most of an inspection's time, so Python asks only when .facts or .json is read.
 * Freed with the object. Not made from Python. */
typedef struct {
    PyObject_HEAD
    kelvara_inspection *inspection;
} Handle;

static void handle_dealloc(PyObject *self) {
    kelvara_free(((Handle *)self)->inspection);
    PyObject_Free(self);
}

static PyObject *handle_json(PyObject *self, PyObject *unused) {
    (void)unused;
    const char *json;
    /* The library lays the JSON out once, whichever thread asks first. */
    Py_BEGIN_ALLOW_THREADS
    json = kelvara_json(((Handle *)self)->inspection);
    Py_END_ALLOW_THREADS
    if (json == NULL) return PyErr_NoMemory();
    return PyUnicode_DecodeUTF8(json, (Py_ssize_t)strlen(json), "surrogateescape");
}

static PyMethodDef handle_methods[] = {
    {"json", handle_json, METH_NOARGS, "json() -> the inspection's JSON object as text"},
    {NULL, NULL, 0, NULL},
};

static PyTypeObject HandleType = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "kelvara._kelvara.Handle",
    .tp_basicsize = sizeof(Handle),
    .tp_dealloc = handle_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "One inspection of libkelvara, kept for its JSON.",
    .tp_methods = handle_methods,
};

/* The base of kelvara.Inspection: every value of an inspection, copied when it is made, and the
 * handle for its JSON. The Python half subclasses it (for .json, .facts and repr) and registers
 * that class and the Outcome members, so that an inspection is made here in one step. */
typedef struct {
    PyObject_HEAD
    PyObject *outcome, *message, *reason, *report, *path, *streams, *seconds, *findings;
    PyObject *file_size, *declared, *time, *bit_rate;
    PyObject *handle, *json, *facts, *error, *policy;
    char not_seekable;
} InspectionObject;

static void inspection_dealloc(PyObject *self) {
    InspectionObject *o = (InspectionObject *)self;
    PyObject **fields[] = {&o->outcome, &o->message, &o->reason, &o->report, &o->path, &o->streams,
                           &o->seconds, &o->findings, &o->file_size, &o->declared, &o->time, &o->bit_rate,
                           &o->handle, &o->json, &o->facts, &o->error, &o->policy};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) Py_CLEAR(*fields[i]);
    Py_TYPE(self)->tp_free(self);
}

#define INSPECTION_MEMBER(name, field, flags, doc) \
    {name, T_OBJECT, offsetof(InspectionObject, field), flags, doc}
static PyMemberDef inspection_members[] = {
    INSPECTION_MEMBER("outcome", outcome, READONLY, "an Outcome"),
    INSPECTION_MEMBER("message", message, READONLY, "the outcome's message, None for Outcome.OK"),
    INSPECTION_MEMBER("_reason", reason, READONLY, NULL),
    INSPECTION_MEMBER("report", report, READONLY, "the plain-text report, None unless Outcome.OK"),
    INSPECTION_MEMBER("path", path, READONLY, "the path as given, None for data and file objects"),
    INSPECTION_MEMBER("streams", streams, READONLY, "a list of Stream"),
    INSPECTION_MEMBER("seconds", seconds, READONLY, "the longest stream's exact seconds, None where unknown"),
    INSPECTION_MEMBER("findings", findings, READONLY, "a list of Finding (id, text)"),
    INSPECTION_MEMBER("_file_size", file_size, READONLY, NULL),
    INSPECTION_MEMBER("_declared", declared, READONLY, NULL),
    INSPECTION_MEMBER("_time", time, READONLY, NULL),
    INSPECTION_MEMBER("_bit_rate", bit_rate, READONLY, NULL),
    INSPECTION_MEMBER("_handle", handle, 0, NULL),
    INSPECTION_MEMBER("_json", json, 0, NULL),
    INSPECTION_MEMBER("_facts", facts, 0, NULL),
    INSPECTION_MEMBER("_error", error, 0, NULL),
    INSPECTION_MEMBER("_policy", policy, 0, NULL),
    {"_not_seekable", T_BOOL, offsetof(InspectionObject, not_seekable), READONLY, NULL},
    {NULL, 0, 0, 0, NULL},
};

static PyTypeObject InspectionBaseType = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "kelvara._kelvara.InspectionBase",
    .tp_basicsize = sizeof(InspectionObject),
    .tp_dealloc = inspection_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
    .tp_doc = "The values of one inspection; see kelvara.Inspection.",
    .tp_members = inspection_members,
};

static PyTypeObject *inspection_class;  /* kelvara.Inspection, once registered */
static PyObject *outcome_members;       /* tuple(kelvara.Outcome), by value */

static PyObject *register_classes(PyObject *self, PyObject *args) {
    (void)self;
    PyObject *cls = NULL, *outcomes = NULL;
    if (!PyArg_ParseTuple(args, "O!O!", &PyType_Type, &cls, &PyTuple_Type, &outcomes)) return NULL;
    if (!PyType_IsSubtype((PyTypeObject *)cls, &InspectionBaseType) || PyTuple_GET_SIZE(outcomes) != KELVARA_READ_ERROR + 1) {
        PyErr_SetString(PyExc_TypeError, "register(Inspection, tuple(Outcome))");
        return NULL;
    }
    Py_INCREF(cls);
    Py_XSETREF(inspection_class, (PyTypeObject *)cls);
    Py_INCREF(outcomes);
    Py_XSETREF(outcome_members, outcomes);
    Py_RETURN_NONE;
}

/* The inspection as a kelvara.Inspection; it owns the library's inspection, for the JSON. */
static PyObject *take_inspection(kelvara_inspection *inspection) {
    if (inspection == NULL) return PyErr_NoMemory();
    if (inspection_class == NULL) {
        kelvara_free(inspection);
        PyErr_SetString(PyExc_RuntimeError, "kelvara.Inspection is not registered");
        return NULL;
    }
    Handle *handle = PyObject_New(Handle, &HandleType);
    if (handle == NULL) {
        kelvara_free(inspection);
        return NULL;
    }
    handle->inspection = inspection;
    InspectionObject *o = (InspectionObject *)inspection_class->tp_alloc(inspection_class, 0);
    if (o == NULL) {
        Py_DECREF(handle);
        return NULL;
    }
    o->handle = (PyObject *)handle;
    const int outcome = (int)kelvara_outcome_of(inspection);
    o->outcome = PyTuple_GET_ITEM(outcome_members, outcome >= 0 && outcome <= KELVARA_READ_ERROR ? outcome : KELVARA_READ_ERROR);
    Py_INCREF(o->outcome);
    const char *path = kelvara_path(inspection);
    const int64_t size = kelvara_file_size(inspection), declared = kelvara_declared_stream_count(inspection);
    const int64_t bit_rate = kelvara_bit_rate(inspection);
    if ((o->message = text_or_none(kelvara_message(inspection))) == NULL ||
        (o->reason = text_or_none(kelvara_reason(inspection))) == NULL ||
        (o->report = text_or_none(kelvara_report_text(inspection))) == NULL ||
        (o->path = text_or_none(path != NULL && *path != '\0' ? path : NULL)) == NULL ||
        (o->streams = make_streams(inspection)) == NULL ||
        (o->seconds = float_or_none(kelvara_seconds(inspection))) == NULL ||
        (o->findings = make_findings(inspection)) == NULL ||
        (o->file_size = int_or_none(size >= 0, size)) == NULL ||
        (o->declared = int_or_none(declared >= 0, declared)) == NULL ||
        (o->time = text_or_none(kelvara_time(inspection))) == NULL ||
        (o->bit_rate = int_or_none(bit_rate >= 0, bit_rate)) == NULL) {
        Py_DECREF(o);
        return NULL;
    }
    return (PyObject *)o;
}

static PyObject *inspect_path(PyObject *self, PyObject *args) {
    (void)self;
    PyObject *path = NULL;
    unsigned flags = 0;
    if (!PyArg_ParseTuple(args, "O&I", PyUnicode_FSConverter, &path, &flags)) return NULL;
    kelvara_inspection *inspection;
    Py_BEGIN_ALLOW_THREADS
    inspection = kelvara_inspect_path(PyBytes_AS_STRING(path), flags);
    Py_END_ALLOW_THREADS
    Py_DECREF(path);
    return take_inspection(inspection);
}

/* What list_address's visitor needs: the Python callable, and the first exception it raised. */
typedef struct {
    PyObject *visit;
    int failed;
} listing;

static int visit_address(void *context, const char *address) {
    listing *state = context;
    PyGILState_STATE gil = PyGILState_Ensure();
    int go_on = 0;
    PyObject *result = PyObject_CallFunction(state->visit, "s", address);
    if (result == NULL) {
        state->failed = 1;
    } else {
        go_on = PyObject_IsTrue(result);
        if (go_on < 0) {
            state->failed = 1;
            go_on = 0;
        }
        Py_DECREF(result);
    }
    PyGILState_Release(gil);
    return go_on;
}

/* Lists an s3:// prefix page by page without the GIL, taking it back for each address. */
static PyObject *list_address(PyObject *self, PyObject *args) {
    (void)self;
    const char *address = NULL;
    listing state = {NULL, 0};
    if (!PyArg_ParseTuple(args, "sO", &address, &state.visit)) return NULL;
    char reason[1024] = "";
    int result;
    Py_BEGIN_ALLOW_THREADS
    result = kelvara_list_address(address, visit_address, &state, reason, sizeof reason);
    Py_END_ALLOW_THREADS
    if (state.failed) return NULL;
    if (result < 0) return PyErr_Format(PyExc_OSError, "%s: %s", address, reason);
    Py_RETURN_NONE;
}

/* Many paths in one call: the GIL is released once for all their walks, so that threads that
 * each take a batch spend their time walking, not handing the GIL about. With `addresses` true
 * they are s3:// or http(s):// addresses, read through kelvara_inspect_address. */
static PyObject *inspect_paths(PyObject *self, PyObject *args) {
    (void)self;
    PyObject *sequence = NULL;
    unsigned flags = 0;
    int addresses = 0;
    if (!PyArg_ParseTuple(args, "OI|p", &sequence, &flags, &addresses)) return NULL;
    kelvara_inspection *(*inspect)(const char *, unsigned) = addresses ? kelvara_inspect_address : kelvara_inspect_path;
    PyObject *items = PySequence_Fast(sequence, "inspect_paths needs a sequence of paths");
    if (items == NULL) return NULL;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(items);
    PyObject **names = PyMem_Calloc((size_t)count + 1, sizeof *names);
    kelvara_inspection **inspections = PyMem_Calloc((size_t)count + 1, sizeof *inspections);
    PyObject *results = NULL;
    if (names == NULL || inspections == NULL) {
        PyErr_NoMemory();
        goto done;
    }
    for (Py_ssize_t i = 0; i < count; ++i) {
        if (!PyUnicode_FSConverter(PySequence_Fast_GET_ITEM(items, i), &names[i])) goto done;
    }
    Py_BEGIN_ALLOW_THREADS
    for (Py_ssize_t i = 0; i < count; ++i) inspections[i] = inspect(PyBytes_AS_STRING(names[i]), flags);
    Py_END_ALLOW_THREADS
    results = PyList_New(count);
    for (Py_ssize_t i = 0; i < count; ++i) {
        /* take_inspection owns the inspection from here, whatever becomes of the list. */
        kelvara_inspection *inspection = inspections[i];
        inspections[i] = NULL;
        if (results == NULL) {
            kelvara_free(inspection);
            continue;
        }
        PyObject *answer = take_inspection(inspection);
        if (answer == NULL) {
            Py_CLEAR(results);
            continue;
        }
        PyList_SET_ITEM(results, i, answer);
    }
done:
    if (names != NULL) {
        for (Py_ssize_t i = 0; i < count; ++i) Py_XDECREF(names[i]);
    }
    if (inspections != NULL) {
        for (Py_ssize_t i = 0; i < count; ++i) kelvara_free(inspections[i]);
    }
    PyMem_Free(names);
    PyMem_Free(inspections);
    Py_DECREF(items);
    return results;
}

static PyObject *inspect_buffer(PyObject *self, PyObject *args) {
    (void)self;
    Py_buffer data;
    unsigned flags = 0;
    /* y*: any contiguous bytes-like object, held (and so kept from resizing) until released. */
    if (!PyArg_ParseTuple(args, "y*I", &data, &flags)) return NULL;
    kelvara_inspection *inspection;
    Py_BEGIN_ALLOW_THREADS
    inspection = kelvara_inspect_memory(data.buf, (size_t)data.len, flags);
    Py_END_ALLOW_THREADS
    PyBuffer_Release(&data);
    return take_inspection(inspection);
}

/* A binary file object. The walk runs without the GIL; each read takes it, since it runs Python
 * code. The first exception stops all further reads and is raised once the walk is over.
 *
 * A seekable object is read through seek() and readinto() (or read()); readinto() gets a
 * bytearray of ours, never the library's memory, so a file object that keeps the buffer keeps
 * only its own copy. A forward-only object is read with read() into `head`, the bytes from the
 * start as far as the walk has asked, up to `cap` bytes: reads behind come from there, and a read
 * past `cap` is refused rather than read, so a large stream is never held in memory. */
typedef struct file_source {
    PyObject *file;
    int use_readinto;
    PyObject *head;           /* forward-only: a bytearray; NULL for a seekable object */
    Py_ssize_t cap;
    int refused;              /* a read lay past cap */
    long long position;       /* where the object is, as far as we moved it; -1 unknown */
    PyObject *error_type, *error_value, *error_traceback;
} file_source;

/* The bytes of a read() result into `buffer`, at most `length` of them; -1 with an exception. */
static int64_t take_bytes(PyObject *data, void *buffer, size_t length) {
    Py_buffer view;
    if (PyObject_GetBuffer(data, &view, PyBUF_SIMPLE) != 0) {
        PyErr_Format(PyExc_TypeError, "read() gave %.100s, not bytes", Py_TYPE(data)->tp_name);
        return -1;
    }
    int64_t got = -1;
    if ((size_t)view.len <= length) {
        if (view.len > 0) memcpy(buffer, view.buf, (size_t)view.len);
        got = view.len;
    } else {
        PyErr_Format(PyExc_ValueError, "read() gave %zd bytes for %zu asked", view.len, length);
    }
    PyBuffer_Release(&view);
    return got;
}

/* Up to `length` bytes from where the object is; -1 with an exception. */
static int64_t read_here(file_source *source, void *buffer, size_t length) {
    if (source->use_readinto) {
        PyObject *ours = PyByteArray_FromStringAndSize(NULL, (Py_ssize_t)length);
        if (ours == NULL) return -1;
        PyObject *count = PyObject_CallMethod(source->file, "readinto", "O", ours);
        int64_t got = -1;
        if (count == Py_None) {  /* a non-blocking stream with nothing ready: no bytes to give */
            PyErr_SetString(PyExc_BlockingIOError, "the file object has no bytes ready");
        } else if (count != NULL) {
            long long n = PyLong_AsLongLong(count);
            if (n == -1 && PyErr_Occurred()) {
            } else if (n < 0 || (unsigned long long)n > length) {
                PyErr_Format(PyExc_ValueError, "readinto() gave %lld for a buffer of %zu bytes", n, length);
            } else if (PyByteArray_GET_SIZE(ours) != (Py_ssize_t)length) {
                PyErr_SetString(PyExc_ValueError, "readinto() resized its buffer");
            } else {
                if (n > 0) memcpy(buffer, PyByteArray_AS_STRING(ours), (size_t)n);
                got = n;
            }
        }
        Py_XDECREF(count);
        Py_DECREF(ours);
        return got;
    }
    PyObject *data = PyObject_CallMethod(source->file, "read", "n", (Py_ssize_t)length);
    if (data == NULL) return -1;
    if (data == Py_None) {
        Py_DECREF(data);
        PyErr_SetString(PyExc_BlockingIOError, "the file object has no bytes ready");
        return -1;
    }
    const int64_t got = take_bytes(data, buffer, length);
    Py_DECREF(data);
    return got;
}

static int64_t read_seekable(file_source *source, uint64_t offset, void *buffer, size_t length) {
    if (offset > (uint64_t)LLONG_MAX) return -1;
    if (source->position != (long long)offset) {
        source->position = -1;
        PyObject *moved = PyObject_CallMethod(source->file, "seek", "L", (long long)offset);
        if (moved == NULL) return -1;
        Py_DECREF(moved);
    }
    const int64_t got = read_here(source, buffer, length);
    source->position = got >= 0 ? (long long)(offset + (uint64_t)got) : -1;
    return got;
}

/* Grows head by reading forward until it holds `end` bytes or the object ends. */
static int fill_head(file_source *source, Py_ssize_t end) {
    Py_ssize_t have = PyByteArray_GET_SIZE(source->head);
    while (have < end) {
        /* Whole blocks, so that a walk of small reads costs few calls, but never past cap. */
        Py_ssize_t want = end - have < 65536 ? 65536 : end - have;
        if (want > source->cap - have) want = source->cap - have;
        if (PyByteArray_Resize(source->head, have + want) != 0) return -1;
        const int64_t got = read_here(source, PyByteArray_AS_STRING(source->head) + have, (size_t)want);
        if (got < 0) {
            PyByteArray_Resize(source->head, have);
            return -1;
        }
        if (PyByteArray_Resize(source->head, have + (Py_ssize_t)got) != 0) return -1;
        if (got == 0) break;
        have += (Py_ssize_t)got;
    }
    return 0;
}

static int64_t read_forward(file_source *source, uint64_t offset, void *buffer, size_t length) {
    if (offset > (uint64_t)source->cap || length > (uint64_t)source->cap - offset) {
        source->refused = 1;
        return -1;
    }
    if (fill_head(source, (Py_ssize_t)(offset + length)) != 0) return -1;
    const Py_ssize_t have = PyByteArray_GET_SIZE(source->head);
    if ((Py_ssize_t)offset >= have) return 0;
    const size_t count = (size_t)(have - (Py_ssize_t)offset) < length ? (size_t)(have - (Py_ssize_t)offset) : length;
    memcpy(buffer, PyByteArray_AS_STRING(source->head) + offset, count);
    return (int64_t)count;
}

static int64_t read_at(void *user, uint64_t offset, void *buffer, size_t length) {
    file_source *source = user;
    if (length > (size_t)PY_SSIZE_T_MAX) length = (size_t)PY_SSIZE_T_MAX;
    PyGILState_STATE state = PyGILState_Ensure();
    int64_t got = -1;
    if (source->error_type == NULL) {
        got = source->head != NULL ? read_forward(source, offset, buffer, length)
                                   : read_seekable(source, offset, buffer, length);
        if (got < 0 && PyErr_Occurred())
            PyErr_Fetch(&source->error_type, &source->error_value, &source->error_traceback);
    }
    PyGILState_Release(state);
    return got;
}

/* inspect_file(file, size, use_readinto, flags, head, cap, raise_errors) -> (inspection, error).
 * head is None for a seekable object, else the bytearray of the bytes read so far. With
 * raise_errors false an exception of the file object is handed back beside the inspection (a
 * read error) instead of raised. Gives (inspection, error). */
static PyObject *inspect_file(PyObject *self, PyObject *args) {
    (void)self;
    PyObject *file = NULL, *head = NULL;
    unsigned long long size = 0;
    int use_readinto = 0, raise_errors = 1;
    unsigned flags = 0;
    Py_ssize_t cap = 0;
    if (!PyArg_ParseTuple(args, "OKpIOnp", &file, &size, &use_readinto, &flags, &head, &cap, &raise_errors))
        return NULL;
    if (head != Py_None && !PyByteArray_Check(head)) {
        PyErr_SetString(PyExc_TypeError, "head must be a bytearray or None");
        return NULL;
    }
    file_source source = {file, use_readinto, head == Py_None ? NULL : head, cap, 0, -1, NULL, NULL, NULL};
    kelvara_reader reader = {&source, size, read_at};
    kelvara_inspection *inspection;
    Py_BEGIN_ALLOW_THREADS
    inspection = kelvara_inspect_reader(&reader, flags);
    Py_END_ALLOW_THREADS
    PyObject *error = Py_None;
    Py_INCREF(error);
    if (source.error_type != NULL) {
        if (raise_errors) {
            kelvara_free(inspection);
            Py_DECREF(error);
            PyErr_Restore(source.error_type, source.error_value, source.error_traceback);
            return NULL;
        }
        PyErr_NormalizeException(&source.error_type, &source.error_value, &source.error_traceback);
        Py_DECREF(error);
        error = source.error_value != NULL ? source.error_value : Py_None;
        Py_INCREF(error);
        Py_XDECREF(source.error_type);
        Py_XDECREF(source.error_value);
        Py_XDECREF(source.error_traceback);
    }
    PyObject *answer = take_inspection(inspection);
    if (answer != NULL) ((InspectionObject *)answer)->not_seekable = (char)source.refused;
    return Py_BuildValue("(NN)", answer, error);
}

/* A loaded policy, held by a capsule that frees it. */
static void policy_destroy(PyObject *capsule) {
    kelvara_policy_free(PyCapsule_GetPointer(capsule, "kelvara.policy"));
}

static PyObject *policy_load(PyObject *self, PyObject *args) {
    (void)self;
    PyObject *path = NULL;
    if (!PyArg_ParseTuple(args, "O&", PyUnicode_FSConverter, &path)) return NULL;
    kelvara_policy *policy;
    Py_BEGIN_ALLOW_THREADS
    policy = kelvara_policy_load(PyBytes_AS_STRING(path));
    Py_END_ALLOW_THREADS
    Py_DECREF(path);
    if (policy == NULL) return PyErr_NoMemory();
    if (kelvara_policy_error(policy) != NULL) {
        PyErr_SetString(PyExc_ValueError, kelvara_policy_error(policy));
        kelvara_policy_free(policy);
        return NULL;
    }
    PyObject *capsule = PyCapsule_New(policy, "kelvara.policy", policy_destroy);
    if (capsule == NULL) {
        kelvara_policy_free(policy);
        return NULL;
    }
    return Py_BuildValue("(Ns)", capsule, kelvara_policy_name(policy));
}

/* The verdict as JSON text, or None for an object that was not checked. */
static PyObject *policy_check(PyObject *self, PyObject *args) {
    (void)self;
    PyObject *capsule = NULL;
    const char *json = NULL;
    if (!PyArg_ParseTuple(args, "Os", &capsule, &json)) return NULL;
    const kelvara_policy *policy = PyCapsule_GetPointer(capsule, "kelvara.policy");
    if (policy == NULL) return NULL;
    char *verdict;
    Py_BEGIN_ALLOW_THREADS
    verdict = kelvara_policy_check(policy, json);
    Py_END_ALLOW_THREADS
    if (verdict == NULL) Py_RETURN_NONE;
    PyObject *text = PyUnicode_FromString(verdict);
    free(verdict);
    return text;
}

static PyObject *version(PyObject *self, PyObject *unused) {
    (void)self;
    (void)unused;
    return PyUnicode_FromString(kelvara_version());
}

static PyMethodDef methods[] = {
    {"inspect_path", inspect_path, METH_VARARGS, "inspect_path(path, flags) -> Inspection"},
    {"inspect_paths", inspect_paths, METH_VARARGS,
     "inspect_paths(paths, flags, addresses=False) -> a list of Inspection"},
    {"list_address", list_address, METH_VARARGS,
     "list_address(prefix, visit) -> None; visit(address) for each object, until it returns False"},
    {"inspect_buffer", inspect_buffer, METH_VARARGS, "inspect_buffer(data, flags) -> Inspection"},
    {"inspect_file", inspect_file, METH_VARARGS,
     "inspect_file(file, size, use_readinto, flags, head, cap, raise_errors) -> (Inspection, error)"},
    {"version", version, METH_NOARGS, "version() -> the library's version"},
    {"policy_load", policy_load, METH_VARARGS, "policy_load(path) -> (policy, name); ValueError where it cannot be used"},
    {"policy_check", policy_check, METH_VARARGS, "policy_check(policy, json) -> the verdict as JSON text, or None"},
    {"register", register_classes, METH_VARARGS, "register(Inspection, tuple(Outcome)): the classes an inspection is made of"},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {
    PyModuleDef_HEAD_INIT, "kelvara._kelvara", "The C half of kelvara: see kelvara.inspect.", -1, methods,
    NULL, NULL, NULL, NULL,
};

PyMODINIT_FUNC PyInit__kelvara(void) {
    if (PyType_Ready(&HandleType) != 0 || PyType_Ready(&InspectionBaseType) != 0) return NULL;
    StreamType = PyStructSequence_NewType(&stream_desc);
    FindingType = StreamType ? PyStructSequence_NewType(&finding_desc) : NULL;
    video_text = FindingType ? PyUnicode_InternFromString("video") : NULL;
    audio_text = video_text ? PyUnicode_InternFromString("audio") : NULL;
    if (audio_text == NULL) return NULL;
    PyObject *m = PyModule_Create(&module);
    if (m == NULL) return NULL;
    /* The library's values, so that the Python half is checked against them, not a copy. */
    static const struct {
        const char *name;
        long value;
    } constants[] = {
        {"FACTS", KELVARA_FACTS},         {"OK", KELVARA_OK},
        {"CANT_OPEN", KELVARA_CANT_OPEN}, {"NOT_AVI", KELVARA_NOT_AVI},
        {"CORRUPTED", KELVARA_CORRUPTED}, {"READ_ERROR", KELVARA_READ_ERROR},
        {"VIDEO", KELVARA_VIDEO},         {"AUDIO", KELVARA_AUDIO},
    };
    for (size_t i = 0; i < sizeof constants / sizeof constants[0]; ++i) {
        if (PyModule_AddIntConstant(m, constants[i].name, constants[i].value) != 0) goto failed;
    }
    Py_INCREF(&InspectionBaseType);
    if (PyModule_AddObject(m, "InspectionBase", (PyObject *)&InspectionBaseType) != 0) {
        Py_DECREF(&InspectionBaseType);
        goto failed;
    }
    Py_INCREF(StreamType);
    if (PyModule_AddObject(m, "Stream", (PyObject *)StreamType) != 0) {
        Py_DECREF(StreamType);
        goto failed;
    }
    Py_INCREF(FindingType);
    if (PyModule_AddObject(m, "Finding", (PyObject *)FindingType) != 0) {
        Py_DECREF(FindingType);
        goto failed;
    }
    return m;
failed:
    Py_DECREF(m);
    return NULL;
}
