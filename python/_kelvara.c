/* The C half of the Python module kelvara: each call hands back the inspection as plain Python
 * values (outcome, message, reason, report, and a handle for the JSON), and the Python half
 * builds the result from them. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <kelvara/kelvara.h>

#include <limits.h>
#include <string.h>

/* A text of the library as str, or None for NULL. A report keeps the file's own bytes, which need
 * not be UTF-8: those come through as surrogate escapes, as os.fsdecode gives them. */
static PyObject *text_or_none(const char *text) {
    if (text == NULL) Py_RETURN_NONE;
    return PyUnicode_DecodeUTF8(text, (Py_ssize_t)strlen(text), "surrogateescape");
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
    const char *json = kelvara_json(((Handle *)self)->inspection);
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

/* The inspection as (outcome, message, reason, report, handle); the handle owns it. */
static PyObject *take_inspection(kelvara_inspection *inspection) {
    if (inspection == NULL) return PyErr_NoMemory();
    Handle *handle = PyObject_New(Handle, &HandleType);
    if (handle == NULL) {
        kelvara_free(inspection);
        return NULL;
    }
    handle->inspection = inspection;
    return Py_BuildValue("(iNNNN)", (int)kelvara_outcome_of(inspection), text_or_none(kelvara_message(inspection)),
                         text_or_none(kelvara_reason(inspection)), text_or_none(kelvara_report_text(inspection)),
                         (PyObject *)handle);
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

/* A binary file object read through seek and readinto (or read). The walk runs without the GIL;
 * each read takes it, since it runs Python code. The first exception stops all further reads and
 * is raised once the walk is over. */
typedef struct file_source {
    PyObject *file;
    int use_readinto;
    PyObject *error_type, *error_value, *error_traceback;
} file_source;

static int64_t read_file_object(file_source *source, uint64_t offset, void *buffer, size_t length) {
    if (length > (size_t)PY_SSIZE_T_MAX) length = (size_t)PY_SSIZE_T_MAX;
    if (offset > (uint64_t)LLONG_MAX) return -1;
    PyObject *moved = PyObject_CallMethod(source->file, "seek", "L", (long long)offset);
    if (moved == NULL) return -1;
    Py_DECREF(moved);
    if (source->use_readinto) {
        PyObject *view = PyMemoryView_FromMemory(buffer, (Py_ssize_t)length, PyBUF_WRITE);
        if (view == NULL) return -1;
        PyObject *count = PyObject_CallMethod(source->file, "readinto", "O", view);
        /* The memory is the library's: no view of it may outlive this call. The release runs
         * with readinto's exception, if any, put aside. */
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyObject *released = PyObject_CallMethod(view, "release", NULL);
        Py_DECREF(view);
        if (count == NULL) {
            Py_XDECREF(released);
            PyErr_Restore(type, value, traceback);  /* readinto's own exception wins */
            return -1;
        }
        if (released == NULL) { Py_DECREF(count); return -1; }
        Py_DECREF(released);
        if (count == Py_None) {  /* a non-blocking stream with nothing ready: no bytes to give */
            Py_DECREF(count);
            PyErr_SetString(PyExc_BlockingIOError, "the file object has no bytes ready");
            return -1;
        }
        long long got = PyLong_AsLongLong(count);
        Py_DECREF(count);
        if (got == -1 && PyErr_Occurred()) return -1;
        if (got < 0 || (unsigned long long)got > length) {
            PyErr_Format(PyExc_ValueError, "readinto() gave %lld for a buffer of %zu bytes", got, length);
            return -1;
        }
        return got;
    }
    PyObject *data = PyObject_CallMethod(source->file, "read", "n", (Py_ssize_t)length);
    if (data == NULL) return -1;
    Py_buffer view;
    if (PyObject_GetBuffer(data, &view, PyBUF_SIMPLE) != 0) {
        Py_DECREF(data);
        PyErr_Format(PyExc_TypeError, "read() gave %.100s, not bytes", Py_TYPE(data)->tp_name);
        return -1;
    }
    int64_t got = -1;
    if ((size_t)view.len <= length) {
        memcpy(buffer, view.buf, (size_t)view.len);
        got = view.len;
    } else {
        PyErr_Format(PyExc_ValueError, "read() gave %zd bytes for %zu asked", view.len, length);
    }
    PyBuffer_Release(&view);
    Py_DECREF(data);
    return got;
}

static int64_t read_at(void *user, uint64_t offset, void *buffer, size_t length) {
    file_source *source = user;
    PyGILState_STATE state = PyGILState_Ensure();
    int64_t got = -1;
    if (source->error_type == NULL) {
        got = read_file_object(source, offset, buffer, length);
        if (got < 0 && PyErr_Occurred())
            PyErr_Fetch(&source->error_type, &source->error_value, &source->error_traceback);
    }
    PyGILState_Release(state);
    return got;
}

static PyObject *inspect_file(PyObject *self, PyObject *args) {
    (void)self;
    PyObject *file = NULL;
    unsigned long long size = 0;
    int use_readinto = 0;
    unsigned flags = 0;
    if (!PyArg_ParseTuple(args, "OKpI", &file, &size, &use_readinto, &flags)) return NULL;
    file_source source = {file, use_readinto, NULL, NULL, NULL};
    kelvara_reader reader = {&source, size, read_at};
    kelvara_inspection *inspection;
    Py_BEGIN_ALLOW_THREADS
    inspection = kelvara_inspect_reader(&reader, flags);
    Py_END_ALLOW_THREADS
    if (source.error_type != NULL) {
        if (inspection != NULL) kelvara_free(inspection);
        PyErr_Restore(source.error_type, source.error_value, source.error_traceback);
        return NULL;
    }
    return take_inspection(inspection);
}

static PyObject *version(PyObject *self, PyObject *unused) {
    (void)self;
    (void)unused;
    return PyUnicode_FromString(kelvara_version());
}

static PyMethodDef methods[] = {
    {"inspect_path", inspect_path, METH_VARARGS, "inspect_path(path, flags) -> (outcome, message, reason, report, handle)"},
    {"inspect_buffer", inspect_buffer, METH_VARARGS, "inspect_buffer(data, flags) -> (outcome, message, reason, report, handle)"},
    {"inspect_file", inspect_file, METH_VARARGS,
     "inspect_file(file, size, use_readinto, flags) -> (outcome, message, reason, report, handle)"},
    {"version", version, METH_NOARGS, "version() -> the library's version"},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {
    PyModuleDef_HEAD_INIT, "kelvara._kelvara", "The C half of kelvara: see kelvara.inspect.", -1, methods,
    NULL, NULL, NULL, NULL,
};

PyMODINIT_FUNC PyInit__kelvara(void) {
    if (PyType_Ready(&HandleType) != 0) return NULL;
    PyObject *m = PyModule_Create(&module);
    if (m == NULL) return NULL;
    if (PyModule_AddIntConstant(m, "FACTS", KELVARA_FACTS) != 0) {
        Py_DECREF(m);
        return NULL;
    }
    return m;
}
