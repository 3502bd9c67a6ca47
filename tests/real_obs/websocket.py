"""A small client of the host's websocket server plug-in (protocol 5, no
authentication), standard library only."""

import base64
import json
import os
import socket
import struct
import time


class ObsWebSocket:
    def __init__(self, port, timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.5)
        self.sock.settimeout(30)
        self.buffer = b""
        self.next_id = 0
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(
            (
                "GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n"
                "Sec-WebSocket-Protocol: obswebsocket.json\r\n\r\n" % (port, key)
            ).encode()
        )
        while b"\r\n\r\n" not in self.buffer:
            self._fill()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise RuntimeError("websocket upgrade refused: %r" % head)
        hello = self._receive_message()
        if hello.get("op") != 0:
            raise RuntimeError("expected Hello, got %r" % hello)
        self._send_message({"op": 1, "d": {"rpcVersion": 1, "eventSubscriptions": 0}})
        while self._receive_message().get("op") != 2:
            pass

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    def _fill(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise ConnectionError("websocket closed by the host")
        self.buffer += chunk

    def _take(self, count):
        while len(self.buffer) < count:
            self._fill()
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def _receive_message(self):
        payload = b""
        while True:
            first, second = self._take(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._take(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._take(8))[0]
            mask = self._take(4) if second & 0x80 else None
            data = self._take(length)
            if mask:
                data = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
            opcode = first & 0x0F
            if opcode == 8:
                raise ConnectionError("websocket closed by the host")
            if opcode == 9:
                self._send_frame(10, data)
                continue
            if opcode in (1, 2, 0):
                payload += data
                if first & 0x80:
                    return json.loads(payload.decode())

    def _send_frame(self, opcode, data):
        mask = os.urandom(4)
        header = bytes([0x80 | opcode])
        if len(data) < 126:
            header += bytes([0x80 | len(data)])
        elif len(data) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(data))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(data))
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _send_message(self, message):
        self._send_frame(1, json.dumps(message).encode())

    def call(self, request_type, **data):
        """Runs one request and returns its response data; raises when the host
        reports a failure."""
        self.next_id += 1
        request_id = str(self.next_id)
        self._send_message(
            {"op": 6, "d": {"requestType": request_type, "requestId": request_id, "requestData": data}}
        )
        while True:
            message = self._receive_message()
            if message.get("op") == 7 and message["d"].get("requestId") == request_id:
                status = message["d"]["requestStatus"]
                if not status.get("result"):
                    raise RuntimeError("%s failed: %s" % (request_type, status))
                return message["d"].get("responseData") or {}

    # --- the host's scenes ---------------------------------------------------------
    # Program and preview are read from GetSceneList, which answers None when the
    # host has no such scene (in studio mode right after the program scene was
    # removed, or while a collection loads). GetCurrentProgramScene and
    # GetCurrentPreviewScene are never asked: at such a moment the websocket
    # plug-in builds a string from a null name in its worker thread, and the
    # uncaught exception ends the host.

    def scenes(self):
        """(the scenes' names in the host's list order, top first, the program
        scene, the studio-mode preview scene), from one answer of the host; the
        preview is None outside studio mode."""
        listed = self.call("GetSceneList")
        order = [s["sceneName"] for s in reversed(listed["scenes"])]
        return order, listed.get("currentProgramSceneName"), listed.get("currentPreviewSceneName")

    def scene_order(self):
        return self.scenes()[0]

    def program(self):
        return self.scenes()[1]

    def preview(self):
        return self.scenes()[2]
