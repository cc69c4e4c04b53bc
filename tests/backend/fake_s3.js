// A small S3-compatible object store for tests, on loopback: path-style
// buckets, objects kept in memory, no authentication checks.
//
//   node fake_s3.js PORT
'use strict';
const http = require('http');

const objects = new Map();
http.createServer((req, res) => {
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => {
    const key = decodeURIComponent(req.url.split('?')[0]);
    if (req.method === 'PUT') {
      // A bucket (one path segment) or an object.
      if (key.split('/').filter(Boolean).length > 1) objects.set(key, Buffer.concat(chunks));
      res.writeHead(200, { ETag: '"0"' });
      res.end();
    } else if (req.method === 'GET' || req.method === 'HEAD') {
      const object = objects.get(key);
      if (!object && key.split('/').filter(Boolean).length > 1) {
        res.writeHead(404, { 'Content-Type': 'application/xml' });
        res.end('<Error><Code>NoSuchKey</Code></Error>');
        return;
      }
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': object ? object.length : 0 });
      res.end(req.method === 'GET' && object ? object : undefined);
    } else if (req.method === 'DELETE') {
      objects.delete(key);
      res.writeHead(204);
      res.end();
    } else {
      res.writeHead(400);
      res.end();
    }
  });
}).listen(Number(process.argv[2]), '127.0.0.1');
